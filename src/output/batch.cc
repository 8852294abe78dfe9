#include "output/batch.h"

#include "output/cell_text.h"
#include "output/result_table.h"
#include "output/value_json.h"

namespace zembrova::output {

// The result comes from the one reader this batch shares between cells, so use it before reading
// another; append_json does.
const common::ValueMsg& ProtocolBatch::cell(std::size_t row, std::size_t cell) const {
  return cells_.read(data_.cell(row, cell), cell);
}

void ProtocolBatch::append_json(std::size_t row, std::size_t cell, std::string& out) const {
  // A scalar, the usual cell, is written from its bytes rather than set on a message first.
  if (protocol::ScalarValue scalar; protocol::read_scalar(data_.cell(row, cell), scalar)) {
    output::append_json(out, scalar);
  } else {
    output::append_json(out, this->cell(row, cell));
  }
}

CellValue ProtocolBatch::value(std::size_t row, std::size_t cell) const {
  return &this->cell(row, cell);
}

std::error_code ProtocolBatch::print_table(text::TextTable& table, std::FILE* stream) const {
  return printstd(stream, data_, /*print_header=*/true, table);
}

void RecordBatch::append_json(std::size_t row, std::size_t cell, std::string& out) const {
  output::append_json(out, data_.rows[row].data[cell], labels_);
}

CellValue RecordBatch::value(std::size_t row, std::size_t cell) const {
  return RecordCell{data_.rows[row].data[cell], labels_};
}

std::error_code RecordBatch::print_table(text::TextTable& table, std::FILE* stream) const {
  return printstd(stream, data_, /*print_header=*/true, labels_, table);
}

}  // namespace zembrova::output
