#pragma once
// LineEditor: what the interactive loop needs from a line editor. The loop depends only on this
// interface, so the editor behind it can be replaced and the loop driven by a scripted editor.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace zembrova::console {

// What one read gives.
struct ReadOutcome {
  enum class Kind {
    kLine,         // a line was entered; `text` holds it without its terminator
    kEndOfInput,   // end of input (Ctrl+D on an empty line, or the end of piped input)
    kInterrupted,  // the interrupt key (Ctrl+C) was pressed while reading
    kError,        // reading failed; `text` holds the failure's debug form
  };
  Kind kind;
  std::string text;
};

// What a terminal editor draws beyond the line as typed.
struct LineExtras {
  bool highlight = false;  // colours of the statement text (console/line_paint.h)
  bool hints = false;      // hints from the history (console/line_hint.h)

  bool any() const { return highlight || hints; }
};

// The extras the terminal allows, of those the settings ask for: none when TERM is "dumb", and
// no colours when NO_COLOR is set to anything but "" (a hint's dimming is no colour: it stays).
LineExtras terminal_line_extras(bool highlight, bool hints);

class LineEditor {
 public:
  virtual ~LineEditor() = default;
  // Reads one line, showing `prompt` where the editor shows prompts.
  virtual ReadOutcome read_line(std::string_view prompt) = 0;
  // Makes `entry` reachable by the editor's history keys. The editor never adds entries itself.
  virtual void add_history(std::string_view entry) = 0;
  // Whether read_line shows its prompt.
  virtual bool shows_prompt() const { return false; }
  // Where the editor shows prompt and line from the next read on (an editor that shows none
  // ignores it).
  virtual void draw_on(std::FILE* /*out*/) {}
  // The statement's lines read before the next one, each after a line feed (empty before its
  // first line), for an editor that shows the line as part of its statement.
  virtual void continue_statement(std::string_view /*earlier_lines*/) {}
};

// The editor for this process: the terminal line editor, drawing on `out`, when standard input
// is a terminal, otherwise a plain line reader that shows no prompt. The terminal editor takes
// Ctrl+C from `interrupt_fd`, completes with `completer` when they are given and draws the
// `extras` (console/readline_editor.h).
class Completer;
std::unique_ptr<LineEditor> make_line_editor(std::FILE* out = stdout, int interrupt_fd = -1,
                                             const Completer* completer = nullptr,
                                             LineExtras extras = {});

}  // namespace zembrova::console
