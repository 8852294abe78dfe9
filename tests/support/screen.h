#pragma once
// A terminal-screen model for tests: what a terminal shows after the bytes a program wrote, for
// output that moves the cursor only by line feed, carriage return and backspace and edits only
// by erasing in the line (ESC [ K, ESC [ 1 K, ESC [ 2 K). Other escape sequences are dropped;
// lines do not wrap and the screen does not scroll away.

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::testing {

// The screen's lines, each without its trailing blanks, the last ones blank lines included up to
// where the cursor went.
std::vector<std::string> screen_lines(std::string_view bytes);

// The lines joined with line feeds, each ended by one.
std::string screen_text(std::string_view bytes);

}  // namespace zembrova::testing
