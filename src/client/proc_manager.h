#pragma once
// ProcManager: the console's store of local procedures, a map from procedure name to body. It
// lives only in the console's memory; nothing is written to disk or shared between processes.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "text/thread_annotations.h"

namespace zembrova {

class ProcManager {
 public:
  // Stores the body under the name (names compare exactly), replacing any body stored before.
  // The lock is held for this one insertion only.
  void insert(std::string name, std::string body) EXCLUDES(mutex_);
  // A copy of the body stored under the name, or nothing. The copy stays valid whatever is
  // stored afterwards.
  std::optional<std::string> get_proc(std::string_view name) const EXCLUDES(mutex_);
  // The names stored, in no particular order.
  std::vector<std::string> names() const EXCLUDES(mutex_);

 private:
  // State below is protected by mutex_.
  mutable Mutex mutex_;
  std::unordered_map<std::string, std::string> procs_ GUARDED_BY(mutex_);
};

// The process-wide procedure store, created empty on first use and kept until the process ends.
ProcManager& PROC_MANAGER();

}  // namespace zembrova
