#include "console/entry_recorder.h"

#include <iostream>
#include <optional>
#include <string>

namespace zembrova::console {

Status EntryRecorder::record(std::string_view entry) {
  if (history_.add(entry)) editor_.add_history(entry);
  Status saved = history_.save();
  if (!saved && !only_warn_) return saved;
  // As in many containers, a home that cannot be written is no reason to stop working.
  if (!saved && !save_failure_told_) {
    std::cerr << "Attention: " << saved.error().carried() << "; the history is kept in memory only"
              << std::endl;
    save_failure_told_ = true;
  }
  if (std::optional<std::string> notice = history_.take_left_out_notice()) {
    std::cerr << "Attention: " << *notice << std::endl;
  }
  return {};
}

}  // namespace zembrova::console
