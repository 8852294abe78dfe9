// boxart: each statement's graph drawn with box-drawing characters (picture/picture.h) from the
// DOT text the dot format writes (output/dot_graph.h), once the last batch has arrived. A graph
// of more than picture::kTextDrawingMaxNodes nodes, or one the layout could not draw (its
// program missing, past its time, cancelled, failed), is not drawn: one line on `messages`
// says why, and the statement goes on as one whose graph was bounded does.

#include <fmt/format.h>

#include "output/dot_graph.h"
#include "output/format_writers.h"
#include "output/graph_writer.h"
#include "picture/picture.h"

namespace zembrova::output {
namespace {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return fmt::format("{} {}", count, count == 1 ? one : many);
}

class BoxartWriter final : public GraphWriter {
 public:
  explicit BoxartWriter(std::FILE* stream, const GraphSettings& graph)
      : GraphWriter(stream, graph.messages, graph.bounds, graph.names), layout_(graph.layout) {}

 private:
  void write_graph(const Graph& graph, TextSink& sink) override {
    if (graph.node_count() == 0) return;  // a result without graph elements draws nothing
    if (graph.node_count() > picture::kTextDrawingMaxNodes) {
      tell(fmt::format("boxart: the graph of {} and {} is too big to draw as text (at most {})\n",
                       counted(graph.node_count(), "vertex", "vertices"),
                       counted(graph.link_count(), "edge", "edges"),
                       counted(picture::kTextDrawingMaxNodes, "vertex", "vertices")));
      return;
    }
    auto drawn = picture::draw_text(dot_.text(graph), 0, layout_);
    if (!drawn) {
      tell("boxart: " + drawn.error().message + "\n");
      return;
    }
    sink.text() += *drawn;
  }

  picture::RunLimits layout_;
  DotGraph dot_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_boxart_writer(std::FILE* stream, const GraphSettings& graph) {
  return std::make_unique<BoxartWriter>(stream, graph);
}

}  // namespace zembrova::output
