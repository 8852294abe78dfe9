#pragma once
// The DOT text of a statement's graph, as the dot format writes it and the text drawing (boxart)
// and the console's pictures lay it out: one Graphviz digraph. Nodes are named n1, n2, ... and
// links are written between those names, both in order of first appearance, so that the same
// result always gives the same file; what the elements are is in their label and tooltip
// strings (output/dot_text.h). A node is labelled with its label, its id and "name: text" per
// property; a link the same way with its rank in place of the id, the rank left out of the
// label (not the tooltip) when it is 0.

#include <string>
#include <string_view>
#include <vector>

#include "output/graph.h"
#include "output/text_sink.h"

namespace zembrova::output {

// Makes the text; keeps its scratch buffers from one graph to the next.
class DotGraph {
 public:
  // Appends the graph to sink.text(), calling sink.row_done() after each element, and stops
  // when a write has failed.
  void write(const Graph& graph, TextSink& sink);
  // The whole text.
  std::string text(const Graph& graph);

 private:
  // Appends the graph to `out`, calling `row_done` after each element; false from it stops.
  template <typename RowDone>
  void append(const Graph& graph, std::string& out, const RowDone& row_done);
  // Adds "name: text" per property of texts_ to lines_.
  void add_property_lines(const Graph& graph, bool vertex, std::string_view label);

  std::vector<std::string_view> texts_;
  std::vector<std::string_view> lines_;
  std::vector<std::string> property_lines_;
  std::string rank_;
};

}  // namespace zembrova::output
