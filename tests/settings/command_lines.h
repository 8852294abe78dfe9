#pragma once
// Command lines for the settings tests: parsed as the console parses its arguments, and named in
// failure messages.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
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

}  // namespace testing
}  // namespace zembrova
