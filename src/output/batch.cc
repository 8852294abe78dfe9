#include "output/batch.h"

#include "output/value_json.h"
#include "protocol/dataset_printer.h"
#include "value/value_text.h"

namespace zembrova::output {

std::size_t ProtocolBatch::column_count() const { return data_.column_count(); }

std::string_view ProtocolBatch::column_name(std::size_t column) const {
  return data_.column_name(column);
}

std::size_t ProtocolBatch::row_count() const { return data_.row_count(); }

std::size_t ProtocolBatch::cell_count(std::size_t row) const { return data_.cell_count(row); }

const common::ValueMsg& ProtocolBatch::cell(std::size_t row, std::size_t cell) const {
  return cells_.read(data_.cell(row, cell), cell);
}

void ProtocolBatch::append_text(std::size_t row, std::size_t cell, std::string& out) const {
  cells_.append_text(out, data_.cell(row, cell), cell);
}

void ProtocolBatch::append_json(std::size_t row, std::size_t cell, std::string& out) const {
  // A scalar, the usual cell, is written from its bytes rather than set on a message first.
  if (protocol::ScalarValue scalar; protocol::read_scalar(data_.cell(row, cell), scalar)) {
    output::append_scalar_json(out, scalar);
  } else {
    output::append_json(out, this->cell(row, cell));
  }
}

CellValue ProtocolBatch::value(std::size_t row, std::size_t cell) const {
  return {.message = &this->cell(row, cell)};
}

std::error_code ProtocolBatch::print_table(text::TextTable& table, std::FILE* stream) const {
  return protocol::printstd(stream, data_, /*print_header=*/true, table);
}

std::size_t RecordBatch::column_count() const { return data_.column_names.size(); }

std::string_view RecordBatch::column_name(std::size_t column) const {
  return data_.column_names[column];
}

std::size_t RecordBatch::row_count() const { return data_.rows.size(); }

std::size_t RecordBatch::cell_count(std::size_t row) const { return data_.rows[row].data.size(); }

void RecordBatch::append_text(std::size_t row, std::size_t cell, std::string& out) const {
  value::append_with_label(out, data_.rows[row].data[cell], labels_);
}

void RecordBatch::append_json(std::size_t row, std::size_t cell, std::string& out) const {
  output::append_json(out, data_.rows[row].data[cell], labels_);
}

CellValue RecordBatch::value(std::size_t row, std::size_t cell) const {
  return {.record = &data_.rows[row].data[cell], .labels = &labels_};
}

std::error_code RecordBatch::print_table(text::TextTable& table, std::FILE* stream) const {
  return data_.printstd(stream, /*print_header=*/true, labels_, table);
}

}  // namespace zembrova::output
