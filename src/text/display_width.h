#pragma once
// Display widths of text on a terminal, as the text table and the vertical records lay it out.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zembrova::text {

// Display width of one line of text: East Asian wide and fullwidth characters count 2;
// combining, zero-width and control characters and ANSI colour sequences count 0.
std::size_t display_width(std::string_view line);

// One code point of a text as a terminal lays it out.
struct CodePoint {
  char32_t value = 0;  // U+FFFD for an ill-formed sequence
  std::size_t length =
      0;          // its bytes: at least 1 (an ill-formed sequence: the bytes lossy_utf8 replaces)
  int width = 0;  // columns, as display_width counts them (controls 0)
  bool well_formed = true;
};

// The code point that starts at byte `at` of `text` (at < text.size()).
CodePoint code_point_at(std::string_view text, std::size_t at);

// Whether every byte is printable ASCII (0x20 to 0x7e), the common case in which the display
// width is the length.
bool is_printable_ascii(std::string_view text);

}  // namespace zembrova::text
