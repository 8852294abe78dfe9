#pragma once
// Texts in the Graphviz DOT language, such that any text yields a file that Graphviz reads and
// shows as it is meant:
//   - a string is quoted; '"' and '\' are escaped ("\"", "\\"), a line feed is written "\n"
//     (a line break in labels and tooltips), every other control character in its visible form
//     (text/control_chars.h: "\x01" is shown, written "\\x01"), ill-formed UTF-8 as U+FFFD;
//   - Graphviz reads at most 16,381 bytes of plain characters in a row inside one quoted string
//     (found by experiment with Graphviz 2.43: 16,382 fail with "longer than 16384?"; an escape
//     such as \" starts a new run), so a longer string is written as quoted pieces of at most
//     kMaxPieceBytes joined by " + ", which DOT reads as one string.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::output {

inline constexpr std::size_t kMaxPieceBytes = 16'000;
// A label line longer than this many characters is cut and ends with "…".
inline constexpr std::size_t kLabelLineChars = 40;

// Appends the text as a DOT string (above).
void append_dot_string(std::string& out, std::string_view text);

// Appends `label="...", tooltip="..."` for an element shown as `lines` (its label, its id, then
// its properties): the label holds each line but `tooltip_only` up to its first line feed, cut
// at kLabelLineChars, the tooltip every line in full.
void append_element_attributes(std::string& out, const std::vector<std::string_view>& lines,
                               std::size_t tooltip_only = std::string_view::npos);

}  // namespace zembrova::output
