#pragma once
// ReadlineEditor: the terminal line editor, built on GNU readline. Emacs key bindings, bracketed
// paste (a pasted block arrives as one line with its line feeds inside), Tab inserts itself (no
// completion). Ctrl+C and Ctrl+D are read as keys while a line is read. Readline keeps its own
// copy of the history for the arrow keys; it reads and writes no history file.

#include <cstdio>
#include <memory>

#include "console/completion.h"
#include "console/line_editor.h"
#include "console/readline_display.h"

namespace zembrova::console {

class ReadlineEditor : public LineEditor {
 public:
  // Configures readline for standard input, drawing prompt and input on `out`. Readline state is
  // process-wide: create at most one editor at a time.
  // With an `interrupt_fd` (the read end of console/cancellation.h's channel), Ctrl+C is taken
  // from it instead of from a signal handler of the editor's own: a byte waiting there, or
  // arriving during the read, gives interrupted.
  // With a `completer`, Tab completes the word before the cursor (console/completion.h) instead of
  // inserting itself; a pasted block still keeps its tabs. The completer must outlive the editor.
  // With any of the `extras`, the console draws the line itself (console/readline_display.h).
  explicit ReadlineEditor(std::FILE* out = stdout, int interrupt_fd = -1,
                          const Completer* completer = nullptr, LineExtras extras = {});
  ~ReadlineEditor() override;
  ReadlineEditor(const ReadlineEditor&) = delete;
  ReadlineEditor& operator=(const ReadlineEditor&) = delete;

  // Clears the current terminal line, shows `prompt` and reads one line. Ctrl+D on an empty
  // line gives end of input, Ctrl+C gives interrupted. For the duration of the read, signal
  // handlers keep the terminal usable: the stop key (SIGTSTP) hands the terminal back in its
  // earlier modes before the process stops, a continued process (SIGCONT) sets the editor's modes
  // again and redraws the line, and SIGTERM, SIGHUP or SIGQUIT (the quit key) restore the
  // terminal and then end the process by that same signal (SIGQUIT's core dump included, where
  // the system makes one).
  ReadOutcome read_line(std::string_view prompt) override;
  bool shows_prompt() const override { return true; }
  void draw_on(std::FILE* out) override;
  // Appends the entry to readline's history list (at most 100 entries kept).
  void add_history(std::string_view entry) override;
  void continue_statement(std::string_view earlier_lines) override;

 private:
  int interrupt_fd_;
  std::unique_ptr<ReadlineDisplay> display_;  // nothing: readline draws the line
};

}  // namespace zembrova::console
