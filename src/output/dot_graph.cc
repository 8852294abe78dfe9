/*
 * Writes nodes and then links as DOT through one append, which serves both the sink and the plain
 * string by taking its stop test as a callable; each element's lines are gathered as views in
 * lines_ before being written out.
 */
#include "output/dot_graph.h"

#include <fmt/format.h>

#include "output/dot_text.h"

namespace zembrova::output {

void DotGraph::write(const Graph& graph, TextSink& sink) {
  append(graph, sink.text(), [&sink] { return sink.row_done(); });
}

std::string DotGraph::text(const Graph& graph) {
  std::string out;
  append(graph, out, [] { return true; });
  return out;
}

template <typename RowDone>
void DotGraph::append(const Graph& graph, std::string& out, const RowDone& row_done) {
  out +=
      "digraph {\n"
      "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
      "  edge [fontname=\"Helvetica\", fontsize=9];\n";
  for (std::uint32_t n = 0; n < graph.node_count(); ++n) {
    const Graph::NodeView node = graph.node(n);
    graph.node_properties(n, texts_);
    lines_.assign({node.label, node.id});
    add_property_lines(graph, true, node.label);
    // Names count from 1, so index 0 is n1; the links below add the same 1 to src and dst and must
    // stay in step.
    fmt::format_to(std::back_inserter(out), "  n{} [", n + 1);
    append_element_attributes(out, lines_);
    if (node.seen == Seen::kIdOnly) out += ", style=dashed";
    out += "];\n";
    if (!row_done()) return;
  }
  for (std::uint32_t l = 0; l < graph.link_count(); ++l) {
    const Graph::LinkView link = graph.link(l);
    graph.link_properties(l, texts_);
    // lines_ holds only views, so the formatted rank needs a string that lives until the
    // attributes are written.
    rank_ = fmt::format("rank: {}", link.rank);
    lines_.assign({link.label, rank_});
    add_property_lines(graph, false, link.label);
    fmt::format_to(std::back_inserter(out), "  n{} -> n{} [", link.src + 1, link.dst + 1);
    // Most edges have rank 0: the picture shows a rank only where it tells edges apart.
    append_element_attributes(out, lines_, link.rank == 0 ? 1 : std::string_view::npos);
    out += "];\n";
    if (!row_done()) return;
  }
  out += "}\n";
}

void DotGraph::add_property_lines(const Graph& graph, bool vertex, std::string_view label) {
  // Grown before a view is taken: a resize inside the loop could move the strings and leave
  // earlier entries of lines_ dangling.
  if (property_lines_.size() < texts_.size()) property_lines_.resize(texts_.size());
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    std::string& line = property_lines_[i];
    line = graph.property_name(vertex, label, i);
    line += ": ";
    line += texts_[i];
    lines_.push_back(line);
  }
}

}  // namespace zembrova::output
