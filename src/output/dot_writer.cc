// dot: one Graphviz digraph per statement (output/dot_graph.h).

#include "output/dot_graph.h"
#include "output/format_writers.h"
#include "output/graph_writer.h"

namespace zembrova::output {
namespace {

// Supplies only the drawing step: the inherited constructor takes the stream and the settings, and
// write_graph, private here, is reached through the base class with a graph and the sink to write
// to.
class DotWriter final : public GraphWriter {
 public:
  using GraphWriter::GraphWriter;

 private:
  void write_graph(const Graph& graph, TextSink& sink) override { dot_.write(graph, sink); }

  DotGraph dot_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_dot_writer(std::FILE* stream, const GraphSettings& graph) {
  return std::make_unique<DotWriter>(stream, graph.messages, graph.bounds, graph.names);
}

}  // namespace zembrova::output
