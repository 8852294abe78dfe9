#include "protocol/result_view.h"

#include <cstring>

#include "protocol/decode.h"
#include "protocol/wire_reader.h"

namespace zembrova::protocol {
namespace {

using common::ValueMsg;
using wire::WireType;

static_assert(std::endian::native == std::endian::little, "fixed-size numbers are read as stored");

// Sets value to the scalar, as the parser would.
void set_scalar(ValueMsg& value, const ScalarValue& scalar) {
  switch (scalar.variant) {
    case ValueMsg::kValueBool:
      return value.set_valuebool(scalar.boolean());
    case ValueMsg::kValueStr:
      // Copies the bytes, so a string set on the message no longer depends on the response buffer.
      return value.set_valuestr(scalar.bytes.data(), scalar.bytes.size());
    case ValueMsg::kValueFloat:
      return value.set_valuefloat(scalar.float32());
    case ValueMsg::kValueDouble:
      return value.set_valuedouble(scalar.float64());
    case ValueMsg::kValueI32:
      return value.set_valuei32(scalar.int32());
    case ValueMsg::kValueI64:
      return value.set_valuei64(scalar.int64());
    case ValueMsg::kValueU64:
      return value.set_valueu64(scalar.number);
    case ValueMsg::kValueU32:
      return value.set_valueu32(scalar.uint32());
    default:
      return;
  }
}

// Whether a scalar variant's field arrives with this wire type.
bool scalar_wire(ValueMsg::ObjectCase variant, WireType type) {
  switch (variant) {
    case ValueMsg::kValueStr:
      return type == WireType::kLengthDelimited;
    case ValueMsg::kValueFloat:
      return type == WireType::kThirtyTwoBit;
    case ValueMsg::kValueDouble:
      return type == WireType::kSixtyFourBit;
    case ValueMsg::kValueBool:
    case ValueMsg::kValueI32:
    case ValueMsg::kValueI64:
    case ValueMsg::kValueU64:
    case ValueMsg::kValueU32:
      return type == WireType::kVarint;
    default:
      return false;
  }
}

template <typename T>
std::uint64_t fixed_bits(const std::uint8_t* bytes) {
  T bits;
  std::memcpy(&bits, bytes, sizeof bits);
  return bits;
}

}  // namespace

void DataSetView::add(std::string_view data_set_bytes) {
  (void)check_result_set(data_set_bytes, *this);  // accepted bytes: nothing is refused
}

void DataSetView::clear() {
  headers_.clear();
  cells_.clear();
  row_ends_.clear();
}

bool read_scalar(std::string_view value_bytes, ScalarValue& value) {
  // Read here rather than by FieldReader: the one field of a cell, its key and its payload in one
  // switch, is read for every cell printed.
  const auto* pos = reinterpret_cast<const std::uint8_t*>(value_bytes.data());
  const auto* const end = pos + value_bytes.size();
  std::uint64_t key = 0;
  if (!wire::read_short_varint(pos, end, key)) return false;
  const std::uint64_t number = key >> 3;
  if (number > ValueMsg::kValueU32FieldNumber) return false;  // no variant's number
  const auto variant = static_cast<ValueMsg::ObjectCase>(number);
  const auto type = static_cast<WireType>(key & 0x07);
  if (!scalar_wire(variant, type)) return false;  // number 0 is no variant either
  const auto left = [&] { return static_cast<std::uint64_t>(end - pos); };
  switch (type) {
    case WireType::kVarint:
      if (!wire::read_short_varint(pos, end, value.number)) return false;
      break;
    case WireType::kThirtyTwoBit:
      if (left() < 4) return false;
      value.number = fixed_bits<std::uint32_t>(pos);
      pos += 4;
      break;
    case WireType::kSixtyFourBit:
      if (left() < 8) return false;
      value.number = fixed_bits<std::uint64_t>(pos);
      pos += 8;
      break;
    default: {  // length-delimited: the only other wire type of a scalar variant
      std::uint64_t length = 0;
      if (!wire::read_short_varint(pos, end, length) || length > left()) return false;
      value.bytes = std::string_view(reinterpret_cast<const char*>(pos), length);
      pos += length;
      break;
    }
  }
  if (pos != end) return false;  // a second field makes it no plain scalar
  value.variant = variant;
  return true;
}

const ValueMsg& CellReader::read(std::string_view value_bytes, std::size_t column) {
  if (column >= by_column_.size()) by_column_.resize(column + 1);
  ValueMsg& value = by_column_[column];
  // Cleared either way: unknown fields of the column's previous cell must not carry over.
  value.Clear();
  if (ScalarValue scalar; read_scalar(value_bytes, scalar)) {
    set_scalar(value, scalar);
    return value;
  }
  // Checked bytes, which the parser accepts.
  (void)value.ParsePartialFromArray(value_bytes.data(), static_cast<int>(value_bytes.size()));
  return value;
}

void ResponseView::read(std::string_view response_bytes) {
  // Accepted bytes: the walk records every field it reads and finds nothing to refuse.
  (void)check_response(response_bytes, *this);
}

void ResponseView::clear() {
  state = 0;
  has_result = false;
  result.clear();
  data = {};
}

}  // namespace zembrova::protocol
