#include "console/line_editor.h"

#include <unistd.h>

#include <iostream>

#include "console/plain_editor.h"
#include "console/readline_editor.h"

namespace zembrova::console {

std::unique_ptr<LineEditor> make_line_editor(std::FILE* out, int interrupt_fd,
                                             const Completer* completer) {
  if (isatty(STDIN_FILENO)) return std::make_unique<ReadlineEditor>(out, interrupt_fd, completer);
  return std::make_unique<PlainEditor>(std::cin);
}

}  // namespace zembrova::console
