#pragma once
// Small builders for hand-written MessagePack bytes in tests: hex("92 90 90") + str("a").

#include <cstdint>
#include <string>
#include <string_view>

namespace zembrova::value::testing {

// Bytes from hex pairs; spaces are ignored.
inline std::string hex(std::string_view pairs) {
  std::string out;
  int high = -1;
  for (char c : pairs) {
    if (c == ' ') continue;
    const int nibble = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    if (high < 0) {
      high = nibble;
    } else {
      out += static_cast<char>(high << 4 | nibble);
      high = -1;
    }
  }
  return out;
}

inline std::string be(std::uint64_t value, int width) {
  std::string out;
  for (int i = width - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// A str: fixstr, str 8 or str 16.
inline std::string str(std::string_view text) {
  std::string out = text.size() < 32    ? std::string(1, static_cast<char>(0xa0 | text.size()))
                    : text.size() < 256 ? "\xd9" + be(text.size(), 1)
                                        : "\xda" + be(text.size(), 2);
  return out.append(text);
}

// A bin 8.
inline std::string bin(std::string_view bytes) {
  return "\xc4" + be(bytes.size(), 1) + std::string(bytes);
}

// An array or map header: fix form below 16 entries, else the 32-bit form.
inline std::string arr(std::size_t count) {
  return count < 16 ? std::string(1, static_cast<char>(0x90 | count)) : "\xdd" + be(count, 4);
}
inline std::string map(std::size_t count) {
  return count < 16 ? std::string(1, static_cast<char>(0x80 | count)) : "\xdf" + be(count, 4);
}

}  // namespace zembrova::value::testing
