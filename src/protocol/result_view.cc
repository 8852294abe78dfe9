#include "protocol/result_view.h"

#include <bit>
#include <cstring>

#include "protocol/wire_reader.h"
#include "query.pb.h"

namespace zembrova::protocol {
namespace {

using common::ValueMsg;
using wire::Field;
using wire::FieldReader;
using wire::WireType;

static_assert(std::endian::native == std::endian::little, "fixed fields are read as stored");

template <typename T>
T fixed(std::string_view bytes) {
  T value;
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

// Sets value to the scalar variant field carries, as the parser would; false for any other
// variant (or an unexpected wire type), which is left to the parser. Integers of fewer than 64
// bits keep the low bits of the varint, as the parser keeps them.
bool set_scalar(ValueMsg& value, const Field& field) {
  const bool varint = field.type == WireType::kVarint;
  switch (field.number) {
    case ValueMsg::kValueBoolFieldNumber:
      if (varint) value.set_valuebool(field.varint != 0);
      return varint;
    case ValueMsg::kValueStrFieldNumber:
      if (field.type != WireType::kLengthDelimited) return false;
      value.set_valuestr(field.bytes.data(), field.bytes.size());
      return true;
    case ValueMsg::kValueFloatFieldNumber:
      if (field.type != WireType::kThirtyTwoBit) return false;
      value.set_valuefloat(fixed<float>(field.bytes));
      return true;
    case ValueMsg::kValueDoubleFieldNumber:
      if (field.type != WireType::kSixtyFourBit) return false;
      value.set_valuedouble(fixed<double>(field.bytes));
      return true;
    case ValueMsg::kValueI32FieldNumber:
      if (varint) value.set_valuei32(static_cast<std::int32_t>(field.varint));
      return varint;
    case ValueMsg::kValueI64FieldNumber:
      if (varint) value.set_valuei64(static_cast<std::int64_t>(field.varint));
      return varint;
    case ValueMsg::kValueU64FieldNumber:
      if (varint) value.set_valueu64(field.varint);
      return varint;
    case ValueMsg::kValueU32FieldNumber:
      if (varint) value.set_valueu32(static_cast<std::uint32_t>(field.varint));
      return varint;
    default:
      return false;
  }
}

}  // namespace

void DataSetView::add(std::string_view data_set_bytes) {
  FieldReader reader(data_set_bytes);
  Field field;
  while (reader.next(field)) {
    if (field.type != WireType::kLengthDelimited) continue;
    if (field.number == common::DataSetMsg::kHeaderFieldNumber) {
      headers_.push_back(field.bytes);
    } else if (field.number == common::DataSetMsg::kRowFieldNumber) {
      FieldReader row(field.bytes);
      Field value;
      while (row.next(value)) {
        if (value.number == common::ArrayMsg::kValueFieldNumber &&
            value.type == WireType::kLengthDelimited) {
          cells_.push_back(value.bytes);
        }
      }
      row_ends_.push_back(cells_.size());
    }
  }
}

void DataSetView::clear() {
  headers_.clear();
  cells_.clear();
  row_ends_.clear();
}

const ValueMsg& CellReader::read(std::string_view value_bytes, std::size_t column) {
  if (column >= by_column_.size()) by_column_.resize(column + 1);
  ValueMsg& value = by_column_[column];
  FieldReader reader(value_bytes);
  Field field;
  if (reader.next(field) && reader.done() && set_scalar(value, field)) return value;
  value.Clear();
  // Checked bytes, which the parser accepts.
  (void)value.ParsePartialFromArray(value_bytes.data(), static_cast<int>(value_bytes.size()));
  return value;
}

void ResponseView::read(std::string_view response_bytes) {
  state = 0;
  has_result = false;
  result.clear();
  data = {};
  FieldReader reader(response_bytes);
  Field field;
  while (reader.next(field)) {
    switch (field.number) {
      case query::ClientResponse::kStateFieldNumber:
        if (field.type == WireType::kVarint) state = static_cast<std::int32_t>(field.varint);
        break;
      case query::ClientResponse::kResultFieldNumber:
        if (field.type != WireType::kLengthDelimited) break;
        has_result = true;
        result.add(field.bytes);
        break;
      case query::ClientResponse::kDataFieldNumber:
        if (field.type == WireType::kLengthDelimited) data = field.bytes;
        break;
      default:
        break;
    }
  }
}

}  // namespace zembrova::protocol
