#pragma once
// The console takes settings from ZEMBROVA_* variables (the password, the output format, the
// pager). A test sees only the ones it sets itself, so that the environment of whoever runs the
// tests cannot decide their outcome: programs started by tests (process.h, pty.h) do not inherit
// them, and a test program that reads settings itself clears them at its start
// (console_variables_cleared.cc).

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::testing {

// Whether `name` is one of the console's variables: any name beginning with ZEMBROVA_, so that a
// variable the console comes to read later is covered too.
bool is_console_variable(std::string_view name);

// The XDG_CONFIG_HOME of programs started by tests that set none: a folder that does not exist.
inline constexpr const char* kNoConfigHome = "/nonexistent/zembrova-tests/config";

// The environment of a program started by a test, as NAME=VALUE texts: this process's
// environment without the console's variables, with `changes` applied (a value sets the
// variable, nullopt removes it), and XDG_CONFIG_HOME set to kNoConfigHome unless `changes` name
// it.
std::vector<std::string> child_environment(
    const std::map<std::string, std::optional<std::string>>& changes);

// Removes the console's variables from this process's environment.
void clear_console_variables();

// Sets (a value) or removes (nullopt) one variable of this process's environment for its
// lifetime, then gives it back the value it had, or removes it again if it had none.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace zembrova::testing
