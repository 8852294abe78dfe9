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
    tell(fmt::format(
        "graph output: the graph reached its bound of {}; the elements beyond it are left out\n",
        bound));
  }
  return {};
}

void GraphWriter::tell(std::string_view line) {
  (void)text::write_to(messages_, line);
  (void)text::flush(messages_);
}

std::error_code GraphWriter::finish() {
  write_graph(graph_, sink_);
  return sink_.finish();
}

}  // namespace zembrova::output
