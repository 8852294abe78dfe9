#pragma once
// The part the graph formats (dot, graphml, boxart) share: a writer that gathers the graph of the
// statement's batches and writes it once the last batch has arrived. When the graph reaches its
// bound, one line on `messages` says so; the batches after it are still read for the elements
// already held, and the graph as gathered is written at the end. With the names a session keeps
// (output/property_names.h), the graph's schema values add to them and its properties are named
// by them.

#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "output/graph.h"
#include "output/graph_cells.h"
#include "output/result_writer.h"
#include "output/text_sink.h"

namespace zembrova::output {

class GraphWriter : public ResultWriter {
 public:
  GraphWriter(std::FILE* stream, std::FILE* messages, GraphBounds bounds, PropertyNames* kept)
      : sink_(stream), messages_(messages), graph_(bounds, kept), cells_(graph_, kept) {}

  std::error_code write_batch(const Batch& batch) final;
  std::error_code finish() final;

 protected:
  // Writes the graph through the sink (row_done after each element), not finishing it.
  virtual void write_graph(const Graph& graph, TextSink& sink) = 0;
  // Writes a line (ending with "\n") about the graph to `messages` and flushes it; the statement
  // goes on whether or not it can be written.
  void tell(std::string_view line);

 private:
  TextSink sink_;
  std::FILE* messages_;
  Graph graph_;
  GraphCells cells_;
  bool bound_told_ = false;
};

}  // namespace zembrova::output
