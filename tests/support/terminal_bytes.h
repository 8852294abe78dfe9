#pragma once
// What the tests of terminal-safe output look for in what the console wrote to a terminal.

#include <cstddef>
#include <string_view>

namespace zembrova::testing {

// The bytes no text on a terminal may hold: C0 but the line feed (and the tab that tsv
// separates fields with), DEL, C1. Returns the offset of the first, or npos.
inline std::size_t first_control(std::string_view text, bool tabs_allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\t' && tabs_allowed) continue;
    if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return i;
    if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace zembrova::testing
