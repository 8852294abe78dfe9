// dot: one Graphviz digraph per statement. Nodes are named n1, n2, ... and links are written
// between those names, both in order of first appearance, so that the same result always gives
// the same file; what the elements are is in their label and tooltip strings. A node is labelled
// with its label, its id and "name: text" per property; a link the same way with its rank in
// place of the id, the rank left out of the label (not the tooltip) when it is 0.

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "output/dot_text.h"
#include "output/format_writers.h"
#include "output/graph_text.h"
#include "output/graph_writer.h"

namespace zembrova::output {
namespace {

// Writes one graph; its buffers are reused from element to element.
class DotText {
 public:
  void write(const Graph& graph, TextSink& sink) {
    std::string& out = sink.text();
    out +=
        "digraph {\n"
        "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
        "  edge [fontname=\"Helvetica\", fontsize=9];\n";
    for (std::uint32_t n = 0; n < graph.node_count(); ++n) {
      const Graph::NodeView node = graph.node(n);
      graph.node_properties(n, texts_);
      lines_.assign({node.label, node.id});
      add_property_lines(graph, true, node.label);
      fmt::format_to(std::back_inserter(out), "  n{} [", n + 1);
      append_element_attributes(out, lines_);
      if (node.seen == Seen::kIdOnly) out += ", style=dashed";
      out += "];\n";
      if (!sink.row_done()) return;
    }
    for (std::uint32_t l = 0; l < graph.link_count(); ++l) {
      const Graph::LinkView link = graph.link(l);
      graph.link_properties(l, texts_);
      rank_ = fmt::format("rank: {}", link.rank);
      lines_.assign({link.label, rank_});
      add_property_lines(graph, false, link.label);
      fmt::format_to(std::back_inserter(out), "  n{} -> n{} [", link.src + 1, link.dst + 1);
      // Most edges have rank 0: the picture shows a rank only where it tells edges apart.
      append_element_attributes(out, lines_, link.rank == 0 ? 1 : std::string_view::npos);
      out += "];\n";
      if (!sink.row_done()) return;
    }
    out += "}\n";
  }

 private:
  // Adds "name: text" per property of texts_ to lines_.
  void add_property_lines(const Graph& graph, bool vertex, std::string_view label) {
    if (property_lines_.size() < texts_.size()) property_lines_.resize(texts_.size());
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      std::string& line = property_lines_[i];
      line = graph.property_name(vertex, label, i);
      line += ": ";
      line += texts_[i];
      lines_.push_back(line);
    }
  }

  std::vector<std::string_view> texts_;
  std::vector<std::string_view> lines_;
  std::vector<std::string> property_lines_;
  std::string rank_;
};

class DotWriter final : public GraphWriter {
 public:
  using GraphWriter::GraphWriter;

 private:
  void write_graph(const Graph& graph, TextSink& sink) override { write_dot(graph, sink); }
};

}  // namespace

void write_dot(const Graph& graph, TextSink& sink) { DotText().write(graph, sink); }

std::string dot_text(const Graph& graph) {
  TextSink sink;
  write_dot(graph, sink);
  return std::move(sink.text());
}

std::unique_ptr<ResultWriter> make_dot_writer(std::FILE* stream, const GraphSettings& graph) {
  return std::make_unique<DotWriter>(stream, graph.messages, graph.bounds, graph.names);
}

}  // namespace zembrova::output
