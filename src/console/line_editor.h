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
};

// The editor for this process: the terminal line editor, drawing on `out`, when standard input
// is a terminal, otherwise a plain line reader that shows no prompt. The terminal editor takes
// Ctrl+C from `interrupt_fd` and completes with `completer` when they are given
// (console/readline_editor.h).
class Completer;
std::unique_ptr<LineEditor> make_line_editor(std::FILE* out = stdout, int interrupt_fd = -1,
                                             const Completer* completer = nullptr);

}  // namespace zembrova::console
