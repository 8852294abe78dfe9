#pragma once
// PlainEditor: reads lines from a stream with no prompt and no editing, for standard input that
// is not a terminal (a terminal editor would echo the prompt and the line into piped output).

#include <istream>

#include "console/line_editor.h"

namespace zembrova::console {

class PlainEditor : public LineEditor {
 public:
  explicit PlainEditor(std::istream& in) : in_(in) {}

  // The next line without its line feed (a last line without one counts too); end of input
  // when nothing is left; an error when the stream fails for another reason. The prompt is
  // not shown.
  ReadOutcome read_line(std::string_view prompt) override;
  // Piped input has no history keys: does nothing.
  void add_history(std::string_view entry) override;

 private:
  std::istream& in_;
};

}  // namespace zembrova::console
