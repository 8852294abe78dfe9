/*
 * Column names are rewritten once, at construction, while cell texts are rewritten on each append,
 * directly in the caller's buffer.
 */
#include "output/visible_batch.h"

namespace zembrova::output {

VisibleBatch::VisibleBatch(const Batch& batch, text::Rewrite names, text::Rewrite cells)
    : batch_(batch), cells_(cells) {
  names_.reserve(batch.column_count());
  for (std::size_t c = 0; c < batch.column_count(); ++c) {
    std::string& name = names_.emplace_back(batch.column_name(c));
    text::make_visible(name, 0, names);
  }
}

void VisibleBatch::append_text(std::size_t row, std::size_t cell, std::string& out) const {
  // Only what the batch appends is rewritten, not earlier text.
  const std::size_t start = out.size();
  batch_.append_text(row, cell, out);
  text::make_visible(out, start, cells_);
}

}  // namespace zembrova::output
