/*
 * Picks the line editor by standard input and the drawing extras by the environment.
 */
#include "console/line_editor.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "console/plain_editor.h"
#include "console/readline_editor.h"

namespace zembrova::console {

LineExtras terminal_line_extras(bool highlight, bool hints) {
  const char* term = std::getenv("TERM");
  // A string_view must not be built from null, so TERM is tested first; unset, it disables
  // nothing.
  if (term != nullptr && std::string_view(term) == "dumb") return {};
  const char* no_color = std::getenv("NO_COLOR");
  const bool colours_allowed = no_color == nullptr || *no_color == '\0';
  return {.highlight = highlight && colours_allowed, .hints = hints};
}

std::unique_ptr<LineEditor> make_line_editor(std::FILE* out, int interrupt_fd,
                                             const Completer* completer, LineExtras extras) {
  // Only standard input is tested: redirecting output alone still gives the terminal editor.
  if (isatty(STDIN_FILENO)) {
    return std::make_unique<ReadlineEditor>(out, interrupt_fd, completer, extras);
  }
  return std::make_unique<PlainEditor>(std::cin);
}

}  // namespace zembrova::console
