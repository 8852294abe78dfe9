#include "support/console_environment.h"

#include <cstdlib>
#include <utility>

extern char** environ;

namespace zembrova::testing {
namespace {

std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// Sets the variable to the value, or removes it for nullopt.
void set_variable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

bool is_console_variable(std::string_view name) { return name.starts_with("ZEMBROVA_"); }

std::vector<std::string> child_environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string name(name_of(*entry));
    if (!is_console_variable(name) && !changes.contains(name)) result.emplace_back(*entry);
  }
  for (const auto& [name, value] : changes) {
    if (value) result.push_back(name + "=" + *value);
  }
  // The user's own settings file is looked for in XDG_CONFIG_HOME: a folder that does not exist
  // keeps the file of whoever runs the tests out of them.
  if (!changes.contains("XDG_CONFIG_HOME")) {
    std::erase_if(result,
                  [](const std::string& entry) { return name_of(entry) == "XDG_CONFIG_HOME"; });
    result.push_back(std::string("XDG_CONFIG_HOME=") + kNoConfigHome);
  }
  return result;
}

void clear_console_variables() {
  // Collected first: unsetenv changes the array being walked.
  std::vector<std::string> names;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string_view name = name_of(*entry); is_console_variable(name))
      names.emplace_back(name);
  }
  for (const std::string& name : names) ::unsetenv(name.c_str());
}

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  set_variable(name_, value);
}

ScopedVariable::~ScopedVariable() { set_variable(name_, old_); }

}  // namespace zembrova::testing
