#include "console/entry_recorder.h"

#include <iostream>

namespace zembrova::console {

Status EntryRecorder::record(std::string_view entry) {
  if (history_.add(entry)) editor_.add_history(entry);
  Status saved = history_.save();
  if (saved || !only_warn_) return saved;
  // As in many containers, a home that cannot be written is no reason to stop working.
  if (!save_failure_told_) {
    std::cerr << "Attention: " << saved.error().carried() << "; the history is kept in memory only"
              << std::endl;
    save_failure_told_ = true;
  }
  return {};
}

}  // namespace zembrova::console
