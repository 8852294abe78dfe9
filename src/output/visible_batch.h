#pragma once
// VisibleBatch: a batch seen through text::make_visible: its column names and cell texts show
// their control characters in visible form (text/control_chars.h), for writers whose output
// reaches a terminal. The writers then measure, quote and escape the texts as shown.

#include <string>
#include <vector>

#include "output/batch.h"
#include "text/control_chars.h"

namespace zembrova::output {

class VisibleBatch final : public Batch {
 public:
  // `batch` must outlive this object; `names` and `cells` say which control characters of the
  // column names and of the cell texts are rewritten.
  VisibleBatch(const Batch& batch, text::Rewrite names, text::Rewrite cells);

  std::size_t column_count() const override { return batch_.column_count(); }
  std::string_view column_name(std::size_t column) const override { return names_[column]; }
  std::size_t row_count() const override { return batch_.row_count(); }
  std::size_t cell_count(std::size_t row) const override { return batch_.cell_count(row); }
  void append_text(std::size_t row, std::size_t cell, std::string& out) const override;
  // As the batch gives it: JSON escapes C0 itself, and the jsonl writer makes the rest visible
  // in its output (text::make_json_visible).
  void append_json(std::size_t row, std::size_t cell, std::string& out) const override {
    batch_.append_json(row, cell, out);
  }
  CellValue value(std::size_t row, std::size_t cell) const override {
    return batch_.value(row, cell);
  }
  // As the batch prints it: a table shows control characters as its own option says.
  std::error_code print_table(text::TextTable& table, std::FILE* stream) const override {
    return batch_.print_table(table, stream);
  }

 private:
  const Batch& batch_;
  text::Rewrite cells_;
  std::vector<std::string> names_;  // the visible column names
};

}  // namespace zembrova::output
