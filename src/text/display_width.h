#pragma once
// Display widths of text on a terminal, as the text table and the vertical records lay it out.

#include <cstddef>
#include <string_view>

namespace zembrova::text {

// Display width of one line of text: East Asian wide and fullwidth characters count 2;
// combining, zero-width and control characters and ANSI colour sequences count 0.
std::size_t display_width(std::string_view line);

// Whether every byte is printable ASCII (0x20 to 0x7e), the common case in which the display
// width is the length.
bool is_printable_ascii(std::string_view text);

}  // namespace zembrova::text
