#include "output/graph_writer.h"

#include <fmt/format.h>

#include "text/byte_count.h"
#include "text/output.h"

namespace zembrova::output {

std::error_code GraphWriter::write_batch(const Batch& batch) {
  cells_.add_batch(batch);
  if (graph_.incomplete() && !bound_told_) {
    bound_told_ = true;
    const std::string bound = graph_.bound_reached() == Graph::Bound::kBytes
                                  ? text::byte_count_text(graph_.bounds().bytes)
                                  : fmt::format("{} nodes and edges", graph_.bounds().elements);
    const std::string line = fmt::format(
        "graph output: the graph reached its bound of {}; the elements beyond it are left out\n",
        bound);
    // The statement goes on whether or not the line can be written.
    (void)text::write_to(messages_, line);
    (void)text::flush(messages_);
  }
  return {};
}

std::error_code GraphWriter::finish() {
  write_graph(graph_, sink_);
  return sink_.finish();
}

}  // namespace zembrova::output
