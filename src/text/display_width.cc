#include "text/display_width.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace zembrova::text {
namespace {

constexpr unsigned char kEscape = 0x1b;

// Decodes the code point at text[i] and advances i past it. An ill-formed sequence is read as
// one replacement character, as lossy_utf8 shows it.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  UChar32 cp;
  auto offset = static_cast<std::int32_t>(i);
  U8_NEXT(text.data(), offset, static_cast<std::int32_t>(text.size()), cp);
  i = static_cast<std::size_t>(offset);
  return cp < 0 ? 0xfffd : static_cast<char32_t>(cp);
}

int code_point_width(char32_t cp) {
  const auto c = static_cast<UChar32>(cp);
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return 0;
  const auto category = u_charType(c);
  if (category == U_CONTROL_CHAR || category == U_NON_SPACING_MARK ||
      category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR) {
    return 0;
  }
  const int east_asian = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  return east_asian == U_EA_WIDE || east_asian == U_EA_FULLWIDTH ? 2 : 1;
}

// Length of the ANSI colour sequence (ESC "[" digits and ";" "m") starting at text[i], or 0.
std::size_t colour_sequence_length(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size() || text[i + 1] != '[') return 0;
  for (std::size_t k = i + 2; k < text.size(); ++k) {
    const char c = text[k];
    if (c == 'm') return k - i + 1;
    if (c != ';' && (c < '0' || c > '9')) return 0;
  }
  return 0;
}

}  // namespace

// Whether every byte is printable ASCII (0x20 to 0x7e), the common case in which the display
// width is the length. Tests eight bytes at a time: a byte with the high bit, a byte below 0x20
// (the subtraction borrows into its high bit) or the byte 0x7f fails the word.
bool is_printable_ascii(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  const auto word_fails = [&text](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t below_space = (word - kOnes * 0x20) & ~word;
    const std::uint64_t del = word ^ (kOnes * 0x7f);
    const std::uint64_t is_del = (del - kOnes) & ~del;
    return ((word | below_space | is_del) & kHigh) != 0;
  };
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    if (word_fails(i)) return false;
  }
  // The last bytes of a text of eight or more: the last eight, some of them tested already.
  if (i < text.size() && text.size() >= 8) return !word_fails(text.size() - 8);
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7f) return false;
  }
  return true;
}

CodePoint code_point_at(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return {byte, 1, byte >= 0x20 && byte < 0x7f ? 1 : 0, true};
  UChar32 cp;
  auto offset = static_cast<std::int32_t>(at);
  U8_NEXT(text.data(), offset, static_cast<std::int32_t>(text.size()), cp);
  const std::size_t length = static_cast<std::size_t>(offset) - at;
  if (cp < 0) return {0xfffd, length, 1, false};
  return {static_cast<char32_t>(cp), length, code_point_width(static_cast<char32_t>(cp)), true};
}

std::size_t display_width(std::string_view line) {
  if (is_printable_ascii(line)) return line.size();
  std::size_t width = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const auto byte = static_cast<unsigned char>(line[i]);
    if (byte >= 0x20 && byte < 0x7f) {  // printable ASCII: the common case
      ++width;
      ++i;
    } else if (byte == kEscape) {
      const std::size_t sequence = colour_sequence_length(line, i);
      i += sequence == 0 ? 1 : sequence;
    } else if (byte < 0x80) {  // other ASCII controls
      ++i;
    } else {
      width += code_point_width(next_code_point(line, i));
    }
  }
  return width;
}

}  // namespace zembrova::text
