/*
 * Lays a result batch out as a text table; both entry points share one filling step, then either
 * render into a string or print to a stream.
 */
#include "protocol/dataset_printer.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "text/text_table.h"

namespace zembrova::protocol {
namespace {

void fill_table(const DataSetView& data_set, bool print_header, text::TextTable& table) {
  table.clear();
  if (print_header) {
    std::vector<std::string> title;
    title.reserve(data_set.column_count());
    for (std::size_t column = 0; column < data_set.column_count(); ++column)
      title.emplace_back(data_set.column_name(column));
    table.set_title(std::move(title));
  }
  const std::size_t rows = data_set.row_count();
  // Estimated from the header: 3 rows under 4 names give 12 cells, while the loop below follows
  // each row's own count.
  table.reserve(rows, rows * data_set.column_count());
  CellReader cells;
  for (std::size_t row = 0; row < rows; ++row) {
    table.begin_row();
    for (std::size_t cell = 0; cell < data_set.cell_count(row); ++cell) {
      // Written straight into the table's current cell, so end_cell has to follow each value
      // before the next is appended.
      cells.append_text(table.cell_text(), data_set.cell(row, cell), cell);
      table.end_cell();
    }
  }
}

}  // namespace

void render_data_set(const DataSetView& data_set, bool print_header, std::string& out) {
  text::TextTable table;
  fill_table(data_set, print_header, table);
  table.render(out);
}

std::error_code printstd(std::FILE* stream, const DataSetView& data_set, bool print_header,
                         text::TextTable& table) {
  fill_table(data_set, print_header, table);
  return table.print(stream);
}

}  // namespace zembrova::protocol
