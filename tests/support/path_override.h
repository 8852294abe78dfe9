#pragma once
// PATH changed for one test: programs of a test's own found first, or nothing found at all.

#include <cstdlib>
#include <optional>
#include <string>

namespace zembrova::testing {

class PathOverride {
 public:
  explicit PathOverride(const std::string& path) {
    if (const char* before = std::getenv("PATH")) before_ = before;
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathOverride() {
    if (before_) {
      ::setenv("PATH", before_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }
  PathOverride(const PathOverride&) = delete;
  PathOverride& operator=(const PathOverride&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace zembrova::testing
