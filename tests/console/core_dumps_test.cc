#include "console/core_dumps.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zembrova::console {
namespace {

// Whether a child process of this one is dumpable after stop_core_dumps, with
// ZEMBROVA_ALLOW_CORE_DUMP as given (nullopt: unset); a child, as the change lasts for the rest of
// the process. -1 when the child did not end normally.
int dumpable_after_stopping(const std::optional<std::string>& allowed) {
  if (allowed) {
    setenv("ZEMBROVA_ALLOW_CORE_DUMP", allowed->c_str(), 1);
  } else {
    unsetenv("ZEMBROVA_ALLOW_CORE_DUMP");
  }
  const pid_t child = fork();
  if (child == 0) {
    stop_core_dumps();
    _exit(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0));
  }
  unsetenv("ZEMBROVA_ALLOW_CORE_DUMP");
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(CoreDumps, StopUnlessTheVariableAsksForThem) {
  ASSERT_EQ(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1) << "the test program itself is not dumpable";
  struct Case {
    std::optional<std::string> allowed;
    int dumpable;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 0}, {"", 0},     {"0", 0},  {"off", 0}, {"maybe", 0},
      {"1", 1},          {"true", 1}, {"ON", 1}, {"Yes", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dumpable_after_stopping(c.allowed), c.dumpable) << c.allowed.value_or("unset");
  }
}

}  // namespace
}  // namespace zembrova::console
