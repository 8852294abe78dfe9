#include "value/data_set.h"

#include <cstdio>

#include "text/text_table.h"
#include "value/rmp_decode.h"
#include "value/value_text.h"

namespace zembrova::value {
namespace {

void fill_table(const DataSet& data, bool print_header, const LabelMap& labels,
                text::TextTable& table) {
  table.clear();
  if (print_header) table.set_title(data.column_names);
  table.reserve(data.rows.size(), data.rows.size() * data.column_names.size());
  for (const Row& row : data.rows) {
    table.begin_row();
    for (const Value& v : row.data) {
      append_with_label(table.cell_text(), v, labels);
      table.end_cell();
    }
  }
}

}  // namespace

namespace {

Result<DataSet> decode(std::string_view bytes, SpareRows* spare_rows) {
  RmpReader reader(bytes);
  DataSet data;
  if (!read_data_set(reader, data, spare_rows)) {
    return fail(ErrorKind::DecodeFail, "invalid MessagePack result: " + reader.failure());
  }
  return data;
}

}  // namespace

Result<DataSet> DataSet::new_from_rmp_msg(std::string_view bytes) { return decode(bytes, nullptr); }

Result<DataSet> DataSet::new_from_rmp_msg(std::string_view bytes, SpareRows& spare_rows) {
  Result<DataSet> decoded = decode(bytes, &spare_rows);
  SpareRows().swap(spare_rows);
  return decoded;
}

void DataSet::recycle_rows(SpareRows& spare_rows) {
  spare_rows.reserve(spare_rows.size() + rows.size());
  for (Row& row : rows) spare_rows.push_back(std::move(row.data));
  *this = DataSet();
}

std::error_code DataSet::printstd(std::FILE* stream, bool print_header, const LabelMap& labels,
                                  text::TextTable& table) const {
  fill_table(*this, print_header, labels, table);
  return table.print(stream);
}

std::string DataSet::render_table(bool print_header, const LabelMap& labels) const {
  text::TextTable table;
  fill_table(*this, print_header, labels, table);
  std::string out;
  table.render(out);
  return out;
}

}  // namespace zembrova::value
