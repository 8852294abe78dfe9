/*
 * Turns each std::getline result into an outcome, telling a broken stream (badbit) from plain end
 * of input; no state is kept between calls.
 */
#include "console/plain_editor.h"

#include <string>

namespace zembrova::console {

ReadOutcome PlainEditor::read_line(std::string_view /*prompt*/) {
  std::string line;
  if (std::getline(in_, line)) return {ReadOutcome::Kind::kLine, std::move(line)};
  if (in_.bad()) return {ReadOutcome::Kind::kError, R"(Io("standard input could not be read"))"};
  return {ReadOutcome::Kind::kEndOfInput, {}};
}

void PlainEditor::add_history(std::string_view /*entry*/) {}

}  // namespace zembrova::console
