#pragma once
// What the tests of resolving the settings share: the run of a command line with a chosen
// environment, and a folder for its files with the endings a run can have.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "settings/command_lines.h"
#include "settings/resolve.h"
#include "support/temp.h"

namespace zembrova::testing {

// The configuration of a run with these options, the file they choose and only the variables
// given here.
inline tl::expected<ClientConfig, StartupEnding> resolved(const ClientArgs& args,
                                                          std::optional<std::string> password = {},
                                                          SettingsEnvironment environment = {}) {
  if (password) environment["ZEMBROVA_PASSWORD"] = *password;
  return resolve_settings(gather_settings(args, std::move(environment)));
}

// Runs in the temporary directory, where ./config/client_config.toml is looked for: without a
// file named and with only the variables given (no HOME), a run has no settings file at all.
// Goes back to the directory it was started in afterwards.
class ResolveTest : public ::testing::Test {
 protected:
  ResolveTest() : started_in_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~ResolveTest() override { std::filesystem::current_path(started_in_); }

  std::string write(std::string_view name, std::string_view content) {
    return dir_.write_file(name, content).string();
  }
  TempDir dir_;
  std::filesystem::path started_in_;
  const std::string missing_ = (dir_.path() / "missing.toml").string();
  // The endings of a run.
  const StartupEnding no_password_{
      "Validation error: Password is required when providing a user.\n",
      StartupEnding::Stream::kStderr, 1};
  const StartupEnding no_user_{"Validation error: User is required when providing a password.\n",
                               StartupEnding::Stream::kStderr, 1};
  const StartupEnding configure_{
      "Please config parameters in config/client_config.toml, or type -h for command line "
      "options\n",
      StartupEnding::Stream::kStdout, 0};
  // The ending of a run with a settings file that cannot be used.
  static StartupEnding unusable(std::string_view path, std::string_view reason) {
    return {"Configuration error: " + std::string(path) + ": " + std::string(reason) + "\n",
            StartupEnding::Stream::kStderr, 1};
  }
};

}  // namespace zembrova::testing
