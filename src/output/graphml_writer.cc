// graphml: the statement's graph as one <graph> of a GraphML document (output/graphml_document.h).
// Ids are unique in the whole document, as GraphML requires: graph k is "gk", its nodes "gkn1",
// "gkn2", ..., its edges "gke1", ..., in order of first appearance.

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "output/format_writers.h"
#include "output/graph_text.h"
#include "output/graph_writer.h"
#include "output/graphml_document.h"

namespace zembrova::output {
namespace {

// Writes one graph into a document; its buffers are reused from element to element.
class GraphmlText {
 public:
  explicit GraphmlText(GraphmlDocument& document) : document_(document) {}

  void write(const Graph& graph, bool ends_document, TextSink& sink) {
    std::string& out = sink.text();
    const std::size_t number = document_.begin_graph(out);
    declare_property_keys(graph, out);
    const std::string prefix = fmt::format("g{}", number);
    fmt::format_to(std::back_inserter(out), "  <graph id=\"{}\" edgedefault=\"directed\">\n",
                   prefix);
    for (std::uint32_t n = 0; n < graph.node_count(); ++n) {
      const Graph::NodeView node = graph.node(n);
      fmt::format_to(std::back_inserter(out), "    <node id=\"{}n{}\">", prefix, n + 1);
      append_data(out, "v_label", node.label);
      append_data(out, node.text_id ? "v_text_id" : "v_id", node.id);
      if (node.seen == Seen::kIdOnly) append_data(out, "v_id_only", "true");
      graph.node_properties(n, texts_);
      append_properties(graph, true, node.label, out);
      out += "</node>\n";
      if (!sink.row_done()) return;
    }
    for (std::uint32_t l = 0; l < graph.link_count(); ++l) {
      const Graph::LinkView link = graph.link(l);
      fmt::format_to(std::back_inserter(out),
                     "    <edge id=\"{0}e{1}\" source=\"{0}n{2}\" target=\"{0}n{3}\">", prefix,
                     l + 1, link.src + 1, link.dst + 1);
      append_data(out, "e_label", link.label);
      append_data(out, "e_rank", std::to_string(link.rank));
      graph.link_properties(l, texts_);
      append_properties(graph, false, link.label, out);
      out += "</edge>\n";
      if (!sink.row_done()) return;
    }
    out += "  </graph>\n";
    if (ends_document) out += GraphmlDocument::kEnd;
  }

 private:
  // Declares the keys of every property name the graph's elements use, before its <graph>.
  void declare_property_keys(const Graph& graph, std::string& out) {
    // The most properties an element of each label has: the names are those of its positions.
    std::map<std::pair<bool, std::string_view>, std::size_t> most;
    for (std::uint32_t n = 0; n < graph.node_count(); ++n) {
      graph.node_properties(n, texts_);
      std::size_t& count = most[{true, graph.node(n).label}];
      count = std::max(count, texts_.size());
    }
    for (std::uint32_t l = 0; l < graph.link_count(); ++l) {
      graph.link_properties(l, texts_);
      std::size_t& count = most[{false, graph.link(l).label}];
      count = std::max(count, texts_.size());
    }
    // Declared in order of vertices first, then labels and positions.
    for (const auto& [element, count] : most) {
      for (std::size_t i = 0; i < count; ++i) {
        document_.property_key(element.first, graph.property_name(element.first, element.second, i),
                               out);
      }
    }
  }

  void append_properties(const Graph& graph, bool vertex, std::string_view label,
                         std::string& out) {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
      append_data(out, document_.property_key(vertex, graph.property_name(vertex, label, i), out),
                  texts_[i]);
    }
  }

  static void append_data(std::string& out, std::string_view key, std::string_view text) {
    out += "<data key=\"";
    out += key;
    out += "\">";
    append_xml_text(out, text);
    out += "</data>";
  }

  GraphmlDocument& document_;
  std::vector<std::string_view> texts_;
};

class GraphmlWriter final : public GraphWriter {
 public:
  GraphmlWriter(std::FILE* stream, std::FILE* messages, GraphBounds bounds, PropertyNames* kept,
                GraphmlDocument* document)
      : GraphWriter(stream, messages, bounds, kept),
        document_(document != nullptr ? *document : own_document_),
        ends_document_(document == nullptr) {}

 private:
  void write_graph(const Graph& graph, TextSink& sink) override {
    write_graphml(graph, document_, ends_document_, sink);
  }

  GraphmlDocument own_document_;  // when the run has none
  GraphmlDocument& document_;
  bool ends_document_;
};

}  // namespace

void write_graphml(const Graph& graph, GraphmlDocument& document, bool ends_document,
                   TextSink& sink) {
  GraphmlText(document).write(graph, ends_document, sink);
}

std::string graphml_text(const Graph& graph) {
  GraphmlDocument document;
  TextSink sink;
  write_graphml(graph, document, true, sink);
  return std::move(sink.text());
}

std::unique_ptr<ResultWriter> make_graphml_writer(std::FILE* stream, const GraphSettings& graph) {
  return std::make_unique<GraphmlWriter>(stream, graph.messages, graph.bounds, graph.names,
                                         graph.document);
}

}  // namespace zembrova::output
