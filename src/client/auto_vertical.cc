/*
 * Chooses between a text table and vertical records for each batch by measuring the table before
 * anything is printed. The writer keeps one inner writer of each form on the same stream and
 * passes the batch to one of them, so the output of a statement can change form between batches.
 * Measuring renders each cell to text once more than printing needs.
 */
#include "client/auto_vertical.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "text/display_width.h"

namespace zembrova {
namespace {

// The display width of the widest line of `text`.
std::size_t widest_line(std::string_view text) {
  std::size_t widest = 0;
  while (true) {
    const std::size_t end = text.find('\n');
    // Without a line feed, end is npos and substr takes the rest, so the last line is measured
    // before the loop returns; empty text gives 0.
    widest = std::max(widest, text::display_width(text.substr(0, end)));
    if (end == std::string_view::npos) return widest;
    text.remove_prefix(end + 1);
  }
}

class AutoVerticalWriter final : public output::ResultWriter {
 public:
  AutoVerticalWriter(std::size_t columns, std::FILE* stream, text::Controls controls)
      : columns_(columns),
        table_(output::make_result_writer(format::Format::kTable, stream, controls)),
        vertical_(output::make_result_writer(format::Format::kVertical, stream, controls)) {}

  std::error_code write_batch(const output::Batch& batch) override {
    // A table exactly as wide as the limit still counts as fitting.
    return (table_width(batch) > columns_ ? vertical_ : table_)->write_batch(batch);
  }

 private:
  std::size_t columns_;
  std::unique_ptr<output::ResultWriter> table_;
  std::unique_ptr<output::ResultWriter> vertical_;  // numbers its records across its batches
};

}  // namespace

std::size_t table_width(const output::Batch& batch) {
  std::vector<std::size_t> widths(batch.column_count(), 0);
  for (std::size_t column = 0; column < widths.size(); ++column) {
    widths[column] = widest_line(batch.column_name(column));
  }
  std::string cell;
  for (std::size_t row = 0; row < batch.row_count(); ++row) {
    const std::size_t cells = batch.cell_count(row);
    if (cells > widths.size()) widths.resize(cells, 0);
    for (std::size_t column = 0; column < cells; ++column) {
      // The buffer is reused across cells, and append_text adds to what it holds, so without this
      // the widths would pile up.
      cell.clear();
      batch.append_text(row, column, cell);
      widths[column] = std::max(widths[column], widest_line(cell));
    }
  }
  if (widths.empty()) return 0;
  // "| a | b |": a rule and a space before each column, a space after it, and the last rule.
  std::size_t width = 1;
  // Widths of 3 and 5 give 1 + 6 + 8 = 15, the length of "| abc | defgh |".
  for (const std::size_t column : widths) width += column + 3;
  return width;
}

std::unique_ptr<output::ResultWriter> make_auto_vertical_writer(std::size_t columns,
                                                                std::FILE* stream,
                                                                text::Controls controls) {
  return std::make_unique<AutoVerticalWriter>(columns, stream, controls);
}

}  // namespace zembrova
