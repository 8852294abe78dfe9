#include "protocol/dataset_printer.h"

#include <cstdio>
#include <vector>

#include "protocol/value_text.h"
#include "text/text_table.h"

namespace zembrova::protocol {
namespace {

text::TextTable make_table(const common::DataSetMsg& data_set, bool print_header) {
  text::TextTable table;
  if (print_header) {
    table.set_title(std::vector<std::string>(data_set.header().begin(), data_set.header().end()));
  }
  const auto rows = static_cast<std::size_t>(data_set.row_size());
  table.reserve(rows, rows * static_cast<std::size_t>(data_set.header_size()));
  for (const auto& row : data_set.row()) {
    table.begin_row();
    for (const auto& value : row.value()) {
      append_value_text(table.cell_text(), value);
      table.end_cell();
    }
  }
  return table;
}

}  // namespace

void render_data_set(const common::DataSetMsg& data_set, bool print_header, std::string& out) {
  make_table(data_set, print_header).render(out);
}

std::error_code printstd(const common::DataSetMsg& data_set, bool print_header) {
  return make_table(data_set, print_header).print(stdout);
}

}  // namespace zembrova::protocol
