#pragma once
// Query responses read in place from their checked bytes instead of being parsed into messages:
// a result set of 10,000 rows is some 60,000 small messages, and parsing them cost more than
// printing them. Only bytes that check_message (protocol/decode.h) has accepted are to be read;
// what is read is what the protobuf parser makes of the same bytes (the decode contract, shared by
// the unit tests and the fuzz target, compares the two).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common.pb.h"

namespace zembrova::protocol {

// A result set (DataSetMsg): its header names, and per row the encoded values (ValueMsg) of its
// cells. Refers into the bytes it was read from. Filled by the response check as it walks them
// (check_response in protocol/decode.h); a result set that arrives in several pieces is merged, as
// the parser merges it. count is not read: nothing shows it.
class DataSetView {
 public:
  // Appends the header names and rows of an encoded DataSetMsg that check_message accepts, by
  // check_result_set.
  void add(std::string_view data_set_bytes);
  void add_header(std::string_view name) { headers_.push_back(name); }
  // The next cell of the row being read; end_row ends that row.
  void add_cell(std::string_view value_bytes) { cells_.push_back(value_bytes); }
  void end_row() { row_ends_.push_back(cells_.size()); }
  // Empties the view; its storage is kept for the next batch.
  void clear();

  std::size_t column_count() const { return headers_.size(); }
  std::string_view column_name(std::size_t column) const { return headers_[column]; }
  std::size_t row_count() const { return row_ends_.size(); }
  // The number of cells of a row (not checked against the column count).
  std::size_t cell_count(std::size_t row) const { return row_ends_[row] - row_begin(row); }
  // The encoded ValueMsg of a cell.
  std::string_view cell(std::size_t row, std::size_t cell) const {
    return cells_[row_begin(row) + cell];
  }

 private:
  std::size_t row_begin(std::size_t row) const { return row == 0 ? 0 : row_ends_[row - 1]; }

  std::vector<std::string_view> headers_;
  std::vector<std::string_view> cells_;  // the cells of all rows, in order
  std::vector<std::size_t> row_ends_;    // where each row's cells end in cells_
};

// A value of one scalar variant, read from its encoding.
struct ScalarValue {
  common::ValueMsg::ObjectCase variant = common::ValueMsg::OBJECT_NOT_SET;
  std::uint64_t number = 0;  // a varint's value, or the bits of a fixed-size number
  std::string_view bytes;    // the bytes of ValueStr

  // The payload as the parser takes it: integers narrower than 64 bits keep the low bits.
  bool boolean() const { return number != 0; }
  std::int32_t int32() const { return static_cast<std::int32_t>(number); }
  std::int64_t int64() const { return static_cast<std::int64_t>(number); }
  std::uint32_t uint32() const { return static_cast<std::uint32_t>(number); }
  float float32() const { return std::bit_cast<float>(static_cast<std::uint32_t>(number)); }
  double float64() const { return std::bit_cast<double>(number); }
};

// Reads an encoded ValueMsg made of one field of a scalar variant (the usual cell); false for any
// other value: a message variant, several fields, an unknown field, none.
bool read_scalar(std::string_view value_bytes, ScalarValue& value);

// The messages of encoded values: a value is parsed into a message kept per column, and a scalar
// (read_scalar) is set on it, so that a column's values reuse one message.
class CellReader {
 public:
  // The value of the cell in the given column; valid until the next read of that column.
  const common::ValueMsg& read(std::string_view value_bytes, std::size_t column);

 private:
  std::vector<common::ValueMsg> by_column_;
};

// The fields of a ClientResponse that the result path uses. Refers into the bytes it was read from.
struct ResponseView {
  std::int32_t state = 0;
  bool has_result = false;
  DataSetView result;
  std::string_view data;

  // Reads an encoded ClientResponse that check_message accepts, by check_response; what was read
  // before is dropped.
  void read(std::string_view response_bytes);
  // Drops what was read; the storage is kept for the next response.
  void clear();
};

}  // namespace zembrova::protocol
