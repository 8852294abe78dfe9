#pragma once
// The GraphML text of a whole graph (output/graph.h), as the graphml writer writes it
// (output/result_writer.h): for the writer, through its sink, and for the console's files of a
// graph it kept; and the line about a graph that reached its bound. (The DOT text is
// output/dot_graph.h's.)

#include <string>

#include "output/graph.h"
#include "output/graphml_document.h"
#include "output/text_sink.h"

namespace zembrova::output {

// Appends the graph to the sink as the next <graph> of `document`, and the document's end when
// `ends_document`.
void write_graphml(const Graph& graph, GraphmlDocument& document, bool ends_document,
                   TextSink& sink);

// Which bound an incomplete graph reached: "the graph reached its bound of 2000000 nodes and
// edges; the elements beyond it are left out".
std::string bound_text(const Graph& graph);

// The graph as a whole GraphML document of its own.
std::string graphml_text(const Graph& graph);

}  // namespace zembrova::output
