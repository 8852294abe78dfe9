#pragma once
// The texts of the graph formats for a whole graph (output/graph.h), as the dot and graphml
// writers write them (output/result_writer.h): for the writers, through their sinks, and for the
// console's pictures and files of a graph it kept.

#include <string>

#include "output/graph.h"
#include "output/graphml_document.h"
#include "output/text_sink.h"

namespace zembrova::output {

// Appends the graph to the sink as a Graphviz digraph (row_done after each element; stops when
// it reports a failed write).
void write_dot(const Graph& graph, TextSink& sink);
// Appends the graph to the sink as the next <graph> of `document`, and the document's end when
// `ends_document`.
void write_graphml(const Graph& graph, GraphmlDocument& document, bool ends_document,
                   TextSink& sink);

// Which bound an incomplete graph reached: "the graph reached its bound of 2000000 nodes and
// edges; the elements beyond it are left out".
std::string bound_text(const Graph& graph);

// The graph as a whole DOT text, and as a whole GraphML document of its own.
std::string dot_text(const Graph& graph);
std::string graphml_text(const Graph& graph);

}  // namespace zembrova::output
