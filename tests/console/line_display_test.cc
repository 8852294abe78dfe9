// The drawing of the line being edited (console/line_display.h), shown on the tests' terminal
// model (tests/support/terminal.h).

#include "console/line_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/terminal.h"

namespace zembrova::console {
namespace {

using testing::CellStyle;
using testing::Terminal;

struct Case {
  std::string name;
  std::string prompt;
  std::string line;
  std::size_t cursor;
  std::string hint;
  int width;
  std::vector<std::string> screen;
  int cursor_row;
  int cursor_column;
};

TEST(LineDisplayTest, LaysTheLineOutAsTheTerminalDoes) {
  const std::vector<Case> cases = {
      {"one row", "> ", "abc", 1, "", 10, {"> abc"}, 0, 3},
      {"wrapped", "> ", "abcdefghijkl", 12, "", 10, {"> abcdefgh", "ijkl"}, 1, 4},
      {"cursor on the wrapped part", "> ", "abcdefghijkl", 9, "", 10, {"> abcdefgh", "ijkl"}, 1, 1},
      // A line that ends in the last column leaves the cursor at the next row's start.
      {"row filled", "> ", "abcdefgh", 8, "", 10, {"> abcdefgh"}, 1, 0},
      {"row filled, cursor inside", "> ", "abcdefgh", 7, "", 10, {"> abcdefgh"}, 0, 9},
      // A wide character that does not fit in the last column goes to the next row whole.
      {"wide at the edge", "> ", "abcdefg中文", 7, "", 10, {"> abcdefg", "中文"}, 1, 0},
      {"wide after it", "> ", "abcdefg中文", 10, "", 10, {"> abcdefg", "中文"}, 1, 2},
      {"wide to the edge", "> ", "中文字体", 12, "", 10, {"> 中文字体"}, 1, 0},
      {"combining", "> ", "e\xcc\x81x", 3, "", 10, {"> e\xcc\x81x"}, 0, 3},
      // One with nothing of the line before it stands on a blank, not on the prompt.
      {"combining first", "> ", "\xcc\x81x", 3, "", 10, {">  \xcc\x81x"}, 0, 4},
      {"combining after a line feed", "> ", "a\n\xcc\x81", 4, "", 10, {"> a", " \xcc\x81"}, 1, 1},
      {"combining hint", "> ", "e", 1, "\xcc\x81x", 10, {"> e \xcc\x81x"}, 0, 3},
      {"prompt of wide characters", "数据> ", "a", 1, "", 10, {"数据> a"}, 0, 7},
      // What readline shows in a form of its own.
      {"tab", "", "a\tb", 3, "", 20, {"a       b"}, 0, 9},
      // (The tab's blanks go on into the next row, as readline's do.)
      {"tab after a full row", "", "abcde\tb", 7, "", 5, {"abcde", "", "   b"}, 2, 4},
      {"tab across the edge", "", "abcdefg\tb", 9, "", 5, {"abcde", "fg", "   b"}, 2, 4},
      {"control",
       "> ",
       "a\x01"
       "b\x7f",
       4,
       "",
       20,
       {"> a^Ab^?"},
       0,
       8},
      {"line feed", "> ", "ab\ncd", 5, "", 20, {"> ab", "cd"}, 1, 2},
      {"cursor before a line feed", "> ", "ab\ncd", 2, "", 20, {"> ab", "cd"}, 0, 4},
      {"ill-formed",
       "> ",
       "a\xff"
       "b",
       3,
       "",
       20,
       {"> a\xef\xbf\xbd"
        "b"},
       0,
       5},
      {"C1 control",
       "> ",
       "a\xc2\x9b"
       "b",
       4,
       "",
       20,
       {"> a\xef\xbf\xbd"
        "b"},
       0,
       5},
      {"prompt escapes take no column",
       "\001\x1b[1m\002> \001\x1b[0m\002",
       "a",
       1,
       "",
       20,
       {"> a"},
       0,
       3},
      // The hint: after the cursor at the line's end, cut one column before the edge and at its
      // first line feed.
      {"hint", "> ", "RET", 3, "URN 1;", 20, {"> RETURN 1;"}, 0, 5},
      {"hint cut at the edge", "> ", "abcdef", 6, "ghijkl", 10, {"> abcdefg"}, 0, 8},
      {"hint cut at a line feed", "> ", "ab", 2, "cd\nef", 20, {"> abcd"}, 0, 4},
      {"hint after a filled row", "> ", "abcdefgh", 8, "ijk", 10, {"> abcdefgh", "ijk"}, 1, 0},
      {"no hint with the cursor inside", "> ", "RET", 1, "URN 1;", 20, {"> RET"}, 0, 3},
      {"wide hint that does not fit", "> ", "abcde", 5, "x中", 10, {"> abcdex"}, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineDrawing drawing = draw_line(
        {.prompt = c.prompt, .line = c.line, .cursor = c.cursor, .hint = c.hint, .width = c.width});
    Terminal terminal(10, c.width);
    terminal.feed(drawing.bytes);
    EXPECT_EQ(terminal.screen(), c.screen);
    EXPECT_EQ(drawing.cursor_row, c.cursor_row);
    EXPECT_EQ(drawing.cursor_column, c.cursor_column);
    EXPECT_EQ(terminal.cursor_row(), c.cursor_row);
    EXPECT_EQ(terminal.cursor_column(), c.cursor_column);
    EXPECT_GE(drawing.rows, static_cast<int>(c.screen.size()));
  }
}

// The hint is dimmed and has no colour; the line's text keeps its own style.
TEST(LineDisplayTest, TheHintIsDimmed) {
  const LineDrawing drawing =
      draw_line({.prompt = "> ", .line = "RET", .cursor = 3, .hint = "URN", .width = 20});
  Terminal terminal(4, 20);
  terminal.feed(drawing.bytes);
  for (int column = 2; column < 5; ++column) EXPECT_TRUE(terminal.style(0, column).plain());
  for (int column = 5; column < 8; ++column) {
    const CellStyle& style = terminal.style(0, column);
    EXPECT_TRUE(style.dim) << column;
    EXPECT_FALSE(style.coloured()) << column;
  }
  EXPECT_TRUE(terminal.style(0, 8).plain());
}

// Each painted byte is shown in its paint's style, the unpainted ones plainly.
TEST(LineDisplayTest, CellsTakeTheirPaintsStyle) {
  const std::string line = "MATCH (n:person) RETURN 'x' // c";
  const std::vector<PaintSpan> paints = {
      {0, 5, Paint::kKeyword},   {5, 7, Paint::kPlain},    {7, 8, Paint::kIdentifier},
      {8, 9, Paint::kPlain},     {9, 15, Paint::kLabel},   {15, 17, Paint::kPlain},
      {17, 23, Paint::kKeyword}, {23, 24, Paint::kPlain},  {24, 27, Paint::kString},
      {27, 28, Paint::kPlain},   {28, 32, Paint::kComment}};
  const LineDrawing drawing =
      draw_line({.prompt = "", .line = line, .cursor = line.size(), .paints = paints, .width = 80});
  Terminal terminal(4, 80);
  terminal.feed(drawing.bytes);
  ASSERT_EQ(terminal.row_text(0), line);
  for (const PaintSpan& span : paints) {
    Terminal alone(1, 10);
    alone.feed(std::string(paint_sequence(span.paint)) + "x");
    for (std::size_t at = span.begin; at < span.end; ++at) {
      EXPECT_EQ(terminal.style(0, static_cast<int>(at)), alone.style(0, 0))
          << at << ": " << terminal.style(0, static_cast<int>(at)).describe();
    }
  }
}

// A redraw from the prompt's row replaces the drawing before it wholly: rows it no longer needs
// are cleared, and so is a last column that a wide character left for the next row.
TEST(LineDisplayTest, ARedrawReplacesTheDrawingBefore) {
  struct Redraw {
    std::string before;
    std::string after;
    std::vector<std::string> screen;
  };
  const std::vector<Redraw> redraws = {
      {"abcdefghijklmnopqrstuvwxyz", "abc", {"> abc"}},
      {"abcdefghijkl", "abcdefg中", {"> abcdefg", "中"}},
      {"abcdefgh", "ab", {"> ab"}},
  };
  for (const Redraw& redraw : redraws) {
    SCOPED_TRACE(redraw.after);
    Terminal terminal(10, 10);
    terminal.feed("row above\r\n");
    const LineDrawing first = draw_line(
        {.prompt = "> ", .line = redraw.before, .cursor = redraw.before.size() / 2, .width = 10});
    terminal.feed(first.bytes);
    // As the editor redraws: up to the prompt's row, then from its first column.
    for (const bool prompt_shown : {false, true}) {
      const LineDrawing second = draw_line({.prompt = "> ",
                                            .line = redraw.after,
                                            .cursor = redraw.after.size(),
                                            .width = 10,
                                            .prompt_shown = prompt_shown});
      if (prompt_shown) {
        EXPECT_EQ(second.bytes.find("> "), std::string::npos);
      }
      Terminal again = terminal;
      if (first.cursor_row > 0) again.feed("\x1b[" + std::to_string(first.cursor_row) + "A");
      again.feed("\r" + second.bytes);
      std::vector<std::string> expected = {"row above"};
      expected.insert(expected.end(), redraw.screen.begin(), redraw.screen.end());
      EXPECT_EQ(again.screen(), expected) << prompt_shown;
    }
  }
}

}  // namespace
}  // namespace zembrova::console
