#pragma once
// The drawing of the line being edited: from the prompt, the line, the cursor, the line's paints
// and a hint to the bytes that show them on a terminal of a given width. Pure: it writes nothing
// and knows no terminal, so that wrapping, wide characters and the cursor's place are tested as
// values (console/readline_display.h writes the bytes).
//
// The layout is the terminal's own: a row that is full wraps at the next character (the terminal's
// deferred wrap at the last column), a wide character that does not fit in the last column goes to
// the next row whole, combining characters take no column. Characters readline shows in a form of
// its own are shown the same way: a tab as blanks to the next multiple of 8 columns, a line feed
// as the end of the row, other control characters as ^X (DEL as ^?), and an ill-formed byte
// sequence as U+FFFD. A combining character that begins the line, a row of it or the hint stands
// on a blank of its own.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "console/line_paint.h"

namespace zembrova::console {

struct LineLook {
  // As readline shows it: bytes between \001 and \002 (escape sequences) take no columns.
  std::string_view prompt = {};
  std::string_view line = {};
  std::size_t cursor = 0;  // a byte offset in `line`
  // The line's paints (paint_line); none: the line is drawn without colours.
  std::span<const PaintSpan> paints = {};
  // Drawn dimmed after the line when the cursor is at its end, on the row the line ends on, cut
  // one column before the right edge (so that the terminal never wraps it) and at its first
  // line feed; it never covers typed text.
  std::string_view hint = {};
  int width = 80;  // the terminal's columns
  // Whether the screen shows the prompt already, as the drawing before left it: then it is passed
  // over instead of written again (unless it ends in the last column).
  bool prompt_shown = false;
};

struct LineDrawing {
  // Written with the terminal's cursor in the first column of the prompt's row: the prompt and
  // the line, the rest of the screen below them cleared, the cursor placed.
  std::string bytes;
  // Where the cursor is left, counted from the prompt's row and the first column.
  int cursor_row = 0;
  int cursor_column = 0;
  int rows = 0;  // the rows that prompt, line and hint take
};

LineDrawing draw_line(const LineLook& look);

// The SGR sequence of a dimmed hint (dim is no colour: it stays where colours are off).
inline constexpr std::string_view kHintSequence = "\x1b[2m";

}  // namespace zembrova::console
