#pragma once
// Hints from the history: while the cursor is at the end of the line, the newest history entry
// that begins with what is typed shows the rest of itself after the cursor (the line editor
// draws it dimmed, console/line_display.h), for a key to take whole or word by word.

#include <cstddef>
#include <span>
#include <string_view>

namespace zembrova::console {

// The rest of the first of `newest_first` that begins with `typed` and is longer, up to its first
// line feed; "" for an empty `typed` or when no entry fits.
//   history_hint("MATCH (p", {"RETURN 1;", "MATCH (p:person)\nRETURN p;"}) == ":person)"
std::string_view history_hint(std::string_view typed,
                              std::span<const std::string_view> newest_first);

// The bytes of `hint` up to the end of its next word, as the forward-word key moves: past the
// characters that are not letters or digits, then past those that are (bytes of characters
// beyond ASCII count as letters).
//   next_hint_word(" (p:person)") == " (p"
std::string_view next_hint_word(std::string_view hint);

}  // namespace zembrova::console
