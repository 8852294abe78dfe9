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
  for (const auto& row : data_set.row()) {
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(row.value_size()));
    for (const auto& value : row.value()) cells.push_back(value_text(value));
    table.add_row(std::move(cells));
  }
  return table;
}

}  // namespace

void render_data_set(const common::DataSetMsg& data_set, bool print_header, std::string& out) {
  make_table(data_set, print_header).render(out);
}

void printstd(const common::DataSetMsg& data_set, bool print_header) {
  make_table(data_set, print_header).print(stdout);
}

}  // namespace zembrova::protocol
