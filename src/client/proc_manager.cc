/*
 * Stores and looks up named bodies under one mutex, copying results out before the lock is
 * released.
 */
#include "client/proc_manager.h"

#include <utility>

namespace zembrova {

void ProcManager::insert(std::string name, std::string body) {
  const MutexLock lock(mutex_);
  procs_.insert_or_assign(std::move(name), std::move(body));
}

std::optional<std::string> ProcManager::get_proc(std::string_view name) const {
  const MutexLock lock(mutex_);
  // The map has no transparent hash, so find needs a std::string.
  auto found = procs_.find(std::string(name));
  if (found == procs_.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> ProcManager::names() const {
  const MutexLock lock(mutex_);
  std::vector<std::string> names;
  names.reserve(procs_.size());
  for (const auto& [name, body] : procs_) names.push_back(name);
  return names;
}

ProcManager& PROC_MANAGER() {
  // Racing first calls still construct only one store.
  static ProcManager store;
  return store;
}

}  // namespace zembrova
