/*
 * Collects the batches of a statement into one graph and leaves the sink untouched until finish,
 * because a later batch can still add to an element already held.
 */
#include "output/graph_writer.h"

#include <fmt/format.h>

#include "output/graph_text.h"
#include "text/byte_count.h"
#include "text/output.h"

namespace zembrova::output {

std::string bound_text(const Graph& graph) {
  const std::string bound = graph.bound_reached() == Graph::Bound::kBytes
                                ? text::byte_count_text(graph.bounds().bytes)
                                : fmt::format("{} nodes and edges", graph.bounds().elements);
  return fmt::format("the graph reached its bound of {}; the elements beyond it are left out",
                     bound);
}

std::error_code GraphWriter::write_batch(const Batch& batch) {
  cells_.add_batch(batch);
  if (graph_.incomplete() && !bound_told_) {
    bound_told_ = true;
    tell("graph output: " + bound_text(graph_) + "\n");
  }
  return {};
}

void GraphWriter::tell(std::string_view line) {
  (void)text::write_to(messages_, line);
  (void)text::flush(messages_);
}

std::error_code GraphWriter::finish() {
  // write_graph returns nothing, so a failed write to the stream can reach the caller only through
  // the code that the sink's finish returns.
  write_graph(graph_, sink_);
  return sink_.finish();
}

}  // namespace zembrova::output
