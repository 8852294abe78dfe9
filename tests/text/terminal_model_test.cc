// The tests' terminal model (tests/support/terminal.h): what the tests of the line editor read
// the screen with must itself show what a terminal shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/terminal.h"

namespace zembrova::testing {
namespace {

TEST(TerminalModelTest, WrapsMovesAndErasesAsATerminal) {
  struct Case {
    std::string bytes;
    std::vector<std::string> screen;
    int cursor_row;
    int cursor_column;
  };
  const std::vector<Case> cases = {
      // The deferred wrap: a full row leaves the cursor in its last column until the next
      // character, which starts the next row; a carriage return before it stays on the row.
      {"abcde", {"abcde"}, 0, 4},
      {"abcdef", {"abcde", "f"}, 1, 1},
      {"abcde\rX", {"Xbcde"}, 0, 1},
      // A wide character takes two cells, and goes whole to the next row from the last column
      // (which keeps what it showed).
      {"ab中", {"ab中"}, 0, 4},
      {"zzzzz\rabcd中", {"abcdz", "中"}, 1, 2},
      // A combining character joins the cell before it.
      {"e\xcc\x81x", {"e\xcc\x81x"}, 0, 2},
      {"abcde\xcc\x81", {"abcde\xcc\x81"}, 0, 4},
      // Cursor movements and erasures.
      {"abcde\r\nfghij\x1b[A\x1b[2D\x1b[K", {"ab", "fghij"}, 0, 2},
      {"abc\r\ndef\x1b[1;2H\x1b[J", {"a"}, 0, 1},
      {"abc\x1b[2GX\x1b[1BY", {"aXc", "  Y"}, 1, 3},
      {"abcde\r\x1b[3C\x1b[1K", {"    e"}, 0, 3},
      {"abc\r\ndef\r\n\x1b[2A\x1b[2J", {}, 0, 0},
      // A line feed keeps the column; on the last row it scrolls.
      {"ab\ncd", {"ab", "  cd"}, 1, 4},
      {"1\r\n2\r\n3\r\n4", {"2", "3", "4"}, 2, 1},
      // Other sequences are dropped.
      {"\x1b[?2004h\x1b=a\x1b]0;title\a"
       "b",
       {"ab"},
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    Terminal terminal(3, 5);
    terminal.feed(c.bytes);
    EXPECT_EQ(terminal.screen(), c.screen);
    EXPECT_EQ(terminal.cursor_row(), c.cursor_row);
    EXPECT_EQ(terminal.cursor_column(), c.cursor_column);
  }
  Terminal scrolled(3, 5);
  scrolled.feed("1\r\n2\r\n3\r\n4");
  EXPECT_EQ(scrolled.all_rows(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST(TerminalModelTest, CellsKeepTheirAttributes) {
  Terminal terminal(2, 20);
  terminal.feed("\x1b[1;34mA\x1b[0mB\x1b[2mC\x1b[22;38;5;208mD\x1b[7;41mE\x1b[mF\x1b[32m中");
  EXPECT_EQ(terminal.style(0, 0).describe(), "fg=34 bold");
  EXPECT_TRUE(terminal.style(0, 1).plain());
  EXPECT_EQ(terminal.style(0, 2).describe(), "dim");
  EXPECT_EQ(terminal.style(0, 3).describe(), "fg=38;5;208");
  EXPECT_EQ(terminal.style(0, 4).describe(), "fg=38;5;208 bg=41 reverse");
  EXPECT_TRUE(terminal.style(0, 5).plain());
  EXPECT_EQ(terminal.style(0, 6).foreground, "32");
  EXPECT_EQ(terminal.column_of(0, terminal.row_text(0).find("中")), 6);
  // An erasure leaves plain blanks.
  terminal.feed("\r\x1b[K");
  EXPECT_TRUE(terminal.style(0, 0).plain());
}

}  // namespace
}  // namespace zembrova::testing
