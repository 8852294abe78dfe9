/*
 * Turns a result batch of either form into a text table, then prints it or appends it to a string.
 * Each public function wraps its data set in the matching batch class and hands it to the shared
 * template, so both forms are laid out by the same code. The printing functions fill the caller's
 * table, the rendering ones a table of their own.
 */
#include "output/result_table.h"

#include <utility>
#include <vector>

#include "output/batch.h"

namespace zembrova::output {
namespace {

// Over the final batch classes, so that the cells' texts are not virtual calls.
template <typename FormBatch>
void fill_table(const FormBatch& batch, bool print_header, text::TextTable& table) {
  table.clear();
  if (print_header) {
    std::vector<std::string> title;
    title.reserve(batch.column_count());
    for (std::size_t column = 0; column < batch.column_count(); ++column) {
      title.emplace_back(batch.column_name(column));
    }
    table.set_title(std::move(title));
  }
  const std::size_t rows = batch.row_count();
  // Three rows of two columns reserve six cells; this is only a size hint, as the loop asks each
  // row for its own cell count.
  table.reserve(rows, rows * batch.column_count());
  for (std::size_t row = 0; row < rows; ++row) {
    table.begin_row();
    const std::size_t cells = batch.cell_count(row);
    for (std::size_t cell = 0; cell < cells; ++cell) {
      // The text goes directly into the table's buffer, and end_cell then closes the cell, so it
      // must follow each append, even an empty one.
      batch.append_text(row, cell, table.cell_text());
      table.end_cell();
    }
  }
}

template <typename FormBatch>
void render(const FormBatch& batch, bool print_header, std::string& out) {
  text::TextTable table;
  fill_table(batch, print_header, table);
  table.render(out);
}

}  // namespace

std::error_code printstd(std::FILE* stream, const protocol::DataSetView& data_set,
                         bool print_header, text::TextTable& table) {
  fill_table(ProtocolBatch(data_set), print_header, table);
  return table.print(stream);
}

std::error_code printstd(std::FILE* stream, const value::DataSet& data_set, bool print_header,
                         const value::LabelMap& labels, text::TextTable& table) {
  fill_table(RecordBatch(data_set, labels), print_header, table);
  return table.print(stream);
}

void render_table(const protocol::DataSetView& data_set, bool print_header, std::string& out) {
  render(ProtocolBatch(data_set), print_header, out);
}

void render_table(const value::DataSet& data_set, bool print_header, const value::LabelMap& labels,
                  std::string& out) {
  render(RecordBatch(data_set, labels), print_header, out);
}

}  // namespace zembrova::output
