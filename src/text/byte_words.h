#pragma once
// Tests on eight bytes at a time, for the scans of cell texts that look for a few kinds of byte
// (those that need quoting or escaping): a batch holds hundreds of thousands of short texts.

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zembrova::text {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Whether a byte of word is below bound (at most 0x80): the borrow of the subtraction reaches the
// high bit of a byte only there. Exact for the word as a whole.
constexpr bool any_byte_below(std::uint64_t word, unsigned char bound) {
  return ((word - kEveryByte * bound) & ~word & kHighBits) != 0;
}

constexpr bool any_byte_is(std::uint64_t word, char c) {
  return any_byte_below(word ^ (kEveryByte * static_cast<unsigned char>(c)), 1);
}

// Whether a byte of word is 0x80 or above (not ASCII).
constexpr bool any_byte_high(std::uint64_t word) { return (word & kHighBits) != 0; }

template <typename Word>
Word load_word(const char* bytes) {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether test holds for a word of bytes. The last word overlaps the one before it, and a text
// shorter than a word is read in two overlapping halves, the rest of the word being `filler`, a
// byte the test never looks for: a repeated byte does not change the answer.
template <typename Test>
bool any_word(std::string_view bytes, char filler, Test test) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      if (test(load_word<std::uint64_t>(data + at))) return true;
    }
    return test(load_word<std::uint64_t>(data + size - 8));
  }
  const std::uint64_t fill = kEveryByte * static_cast<unsigned char>(filler);
  std::uint64_t word = fill;
  if (size >= 4) {
    word = load_word<std::uint32_t>(data) | std::uint64_t{load_word<std::uint32_t>(data + size - 4)}
                                                << 32;
  } else if (size >= 2) {
    word = (fill << 32) | load_word<std::uint16_t>(data) |
           std::uint64_t{load_word<std::uint16_t>(data + size - 2)} << 16;
  } else if (size == 1) {
    word = (fill << 8) | static_cast<unsigned char>(data[0]);
  }
  return test(word);
}

}  // namespace zembrova::text
