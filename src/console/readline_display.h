#pragma once
// The console's own drawing of the line readline edits, for highlighting and hints: readline
// keeps the line, the keys and the history, and its redisplay function is this module's, which
// draws the line with console/line_display.h. Only the line being edited is redrawn: the earlier
// lines of a statement stay as they are on the screen.
//
// Readline's own idea of the screen stays at its first row with a redisplay of the console's, so
// every place where readline would move about the screen itself is taken over here: Enter (C-m,
// C-j), Ctrl+L, the list of completions, and the ends of a read (Ctrl+C, end of input, the stop
// key) first draw the line without its hint with the cursor after its end. Right arrow, End and
// Ctrl+F at the end of the line take the hint, Alt+F its next word; elsewhere they move as
// before. No hint is shown right after a paste nor during a search in the history.

#include <string_view>

#include "console/line_editor.h"

namespace zembrova::console {

// The console's drawing of readline's line, installed for the lifetime of the object (one at a
// time: readline's state is process-wide). It binds the keys named above and sets readline's
// redisplay function and completion list hook; the destructor puts readline's own back.
class ReadlineDisplay {
 public:
  explicit ReadlineDisplay(LineExtras extras);
  ~ReadlineDisplay();
  ReadlineDisplay(const ReadlineDisplay&) = delete;
  ReadlineDisplay& operator=(const ReadlineDisplay&) = delete;

  // The statement's lines read before the next read's, each after a line feed (painted as its
  // beginning).
  void continue_statement(std::string_view earlier_lines);
  // The next drawing starts on the cursor's row, as at the start of a read or after output that
  // left the cursor below the line.
  void start_afresh();
  // Draws the line without its hint and leaves the cursor after its end, before a read ends or
  // output is written below the line.
  void finish_line();
};

}  // namespace zembrova::console
