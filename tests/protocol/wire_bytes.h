#pragma once
// Builders for hand-written protobuf wire bytes in tests.

#include <cstdint>
#include <string>

namespace zembrova::protocol::testing {

enum Wire : int {
  kVarint = 0,
  kFixed64 = 1,
  kDelimited = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kFixed32 = 5
};

inline std::string varint(std::uint64_t value) {
  std::string out;
  while (value >= 0x80) {
    out.push_back(static_cast<char>((value & 0x7f) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
  return out;
}

inline std::string key(int field, Wire wire) {
  return varint((static_cast<std::uint64_t>(field) << 3) | static_cast<std::uint64_t>(wire));
}

// A varint field.
inline std::string number(int field, std::uint64_t value) {
  return key(field, kVarint) + varint(value);
}

// A length-delimited field (string, bytes, nested message or packed block).
inline std::string delimited(int field, const std::string& payload) {
  return key(field, kDelimited) + varint(payload.size()) + payload;
}

}  // namespace zembrova::protocol::testing
