#pragma once
// Command lines for the settings tests: parsed as the console parses its arguments, and named in
// failure messages.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/options.h"

namespace zembrova {

inline void PrintTo(const StartupEnding& ending, std::ostream* out) {
  *out << "{status " << ending.status
       << (ending.stream == StartupEnding::Stream::kStdout ? ", stdout: " : ", stderr: ")
       << ::testing::PrintToString(ending.text) << "}";
}

namespace testing {

// The arguments after a program path.
inline tl::expected<ClientArgs, StartupEnding> parse(std::vector<std::string_view> args) {
  args.insert(args.begin(), "/opt/bin/zembrova_client");
  return ClientArgs::parse(args);
}

// "[-u][a]": the arguments, each in brackets.
inline std::string joined(const std::vector<std::string_view>& args) {
  std::string text;
  for (std::string_view arg : args) text += "[" + std::string(arg) + "]";
  return text;
}

// A terminal that keeps the warnings and answers the password prompt with a set text, or fails.
class ScriptedTerminal : public StartupTerminal {
 public:
  explicit ScriptedTerminal(std::optional<std::string> password = {})
      : password_(std::move(password)) {}
  void warn(std::string_view line) override { warnings.emplace_back(line); }
  tl::expected<std::string, std::string> ask_password(std::string_view user) override {
    asked_for.emplace_back(user);
    if (!password_) return tl::unexpected(std::string("no terminal"));
    return *password_;
  }
  std::vector<std::string> warnings;
  std::vector<std::string> asked_for;

 private:
  std::optional<std::string> password_;
};

}  // namespace testing
}  // namespace zembrova
