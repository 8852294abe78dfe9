#include "console/core_dumps.h"

#include <sys/prctl.h>

#include <cstdlib>

#include "text/switch_word.h"

namespace zembrova::console {

void stop_core_dumps() {
  const char* allowed = std::getenv("ZEMBROVA_ALLOW_CORE_DUMP");
  if (allowed != nullptr && text::switch_word(allowed).value_or(false)) return;
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace zembrova::console
