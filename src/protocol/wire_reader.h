#pragma once
// Reading the protobuf wire format: varints, and the fields of one encoded message in order.
// Shared by the response check (protocol/decode), which words every fault, and the in-place
// readers of checked responses (protocol/result_view), which only need to stay within the bytes.

#include <cstdint>
#include <string_view>

namespace zembrova::protocol::wire {

enum class WireType : std::uint8_t {
  kVarint = 0,
  kSixtyFourBit = 1,
  kLengthDelimited = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kThirtyTwoBit = 5,
};

// Reads a varint of at most ten bytes whose tenth byte holds only the 64th bit, advancing pos.
// False when the varint is ill-formed or runs past end (pos is then unspecified). Out of line:
// callers keep the common one-byte case inline and call this for the rest.
bool read_varint(const std::uint8_t*& pos, const std::uint8_t* end, std::uint64_t& value);

// read_varint with the one-byte case (keys, lengths and most numbers) inline.
[[gnu::always_inline]] inline bool read_short_varint(const std::uint8_t*& pos,
                                                     const std::uint8_t* end,
                                                     std::uint64_t& value) {
  if (pos != end && *pos < 0x80) {
    value = *pos++;
    return true;
  }
  return read_varint(pos, end, value);
}

// One field of an encoded message. For a group, bytes holds its content up to the end tag.
struct Field {
  std::uint32_t number = 0;
  WireType type = WireType::kVarint;
  std::uint64_t varint = 0;  // the value of a varint field
  std::string_view bytes;    // a length-delimited field's content, a fixed field's 4 or 8 bytes
};

// Reads the fields of one encoded message in order. Meant for bytes that the response check has
// accepted; on anything else it stops at the first fault, never reading outside the bytes.
class FieldReader {
 public:
  explicit FieldReader(std::string_view bytes)
      : pos_(reinterpret_cast<const std::uint8_t*>(bytes.data())), end_(pos_ + bytes.size()) {}

  // Reads the next field into field; false at the end of the bytes or at a fault.
  inline bool next(Field& field) {
    if (pos_ >= end_ || !key(field)) return false;
    switch (field.type) {
      case WireType::kVarint:
        return varint(field.varint);
      case WireType::kSixtyFourBit:
        return take(8, field.bytes);
      case WireType::kThirtyTwoBit:
        return take(4, field.bytes);
      case WireType::kLengthDelimited: {
        std::uint64_t length = 0;
        return varint(length) && take(length, field.bytes);
      }
      case WireType::kStartGroup:
        return group(field);
      case WireType::kEndGroup:
        return false;
    }
    return false;
  }

  // Whether every byte has been read.
  bool done() const { return pos_ == end_; }

 private:
  [[gnu::always_inline]] bool varint(std::uint64_t& value) {
    return read_short_varint(pos_, end_, value);
  }

  [[gnu::always_inline]] bool key(Field& field) {
    std::uint64_t key = 0;
    if (!varint(key) || key > UINT32_MAX || (key & 0x07) > 5) return false;
    field.type = static_cast<WireType>(key & 0x07);
    field.number = static_cast<std::uint32_t>(key) >> 3;
    return field.number != 0;
  }

  bool take(std::uint64_t length, std::string_view& bytes) {
    if (length > static_cast<std::uint64_t>(end_ - pos_)) return false;
    bytes = std::string_view(reinterpret_cast<const char*>(pos_), length);
    pos_ += length;
    return true;
  }

  // Skips a group's fields up to its matching end tag (nested groups included). Out of line: rare,
  // and recursive.
  [[gnu::noinline]] bool group(Field& field) {
    const std::uint8_t* const begin = pos_;
    for (;;) {
      const std::uint8_t* const at = pos_;
      Field inner;
      if (pos_ >= end_ || !key(inner)) return false;
      if (inner.type == WireType::kEndGroup) {
        if (inner.number != field.number) return false;
        field.bytes = std::string_view(reinterpret_cast<const char*>(begin),
                                       static_cast<std::size_t>(at - begin));
        return true;
      }
      pos_ = at;
      if (!next(inner)) return false;
    }
  }

  const std::uint8_t* pos_;
  const std::uint8_t* end_;
};

}  // namespace zembrova::protocol::wire
