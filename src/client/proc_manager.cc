#include "client/proc_manager.h"

#include <utility>

namespace zembrova {

void ProcManager::insert(std::string name, std::string body) {
  const MutexLock lock(mutex_);
  procs_.insert_or_assign(std::move(name), std::move(body));
}

std::optional<std::string> ProcManager::get_proc(std::string_view name) const {
  const MutexLock lock(mutex_);
  auto found = procs_.find(std::string(name));
  if (found == procs_.end()) return std::nullopt;
  return found->second;
}

ProcManager& PROC_MANAGER() {
  static ProcManager store;
  return store;
}

}  // namespace zembrova
