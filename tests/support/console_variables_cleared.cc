// Linked into a test program whose tests read the console's settings in the test program itself:
// the console's variables are cleared before its first test, so that only those a test sets
// apply (support/console_environment.h). Built as an object of its own, not into the support
// library, since nothing refers to it and a linker would leave it out of a library.

#include <gtest/gtest.h>

#include "support/console_environment.h"

namespace {

class ConsoleVariablesCleared : public ::testing::Environment {
 public:
  void SetUp() override { zembrova::testing::clear_console_variables(); }
};

::testing::Environment* const kConsoleVariablesCleared =
    ::testing::AddGlobalTestEnvironment(new ConsoleVariablesCleared);

}  // namespace
