#pragma once
// EntryRecorder: how the interactive console keeps each entry it runs, typed or edited with \e:
// in the history, in the line editor's list of entries to recall, and in the history file.

#include <string_view>

#include "console/history.h"
#include "console/line_editor.h"
#include "error/error_code.h"

namespace zembrova::console {

class EntryRecorder {
 public:
  // With `only_warn` (the interactive extras), a history file that cannot be saved is no reason
  // to stop working.
  EntryRecorder(History& history, LineEditor& editor, bool only_warn)
      : history_(history), editor_(editor), only_warn_(only_warn) {}

  // Appends `entry` to the history and, when it was appended (it was not the newest entry
  // already), to the editor's list; then saves the history file. A file that cannot be saved
  // fails with the history's error; with only_warn it gives one "Attention: " line on standard
  // error instead, the first time only, and the entry is kept in memory.
  Status record(std::string_view entry);

  const History& history() const { return history_; }

 private:
  History& history_;
  LineEditor& editor_;
  const bool only_warn_;
  bool save_failure_told_ = false;
};

}  // namespace zembrova::console
