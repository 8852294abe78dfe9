// The console binary from start-up to exit, before any server is involved: help, version,
// command-line errors, validation and the configuration message, with their streams and statuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

constexpr std::string_view kCompleteConfig =
    "user = 'admin'\npassword = 'pw'\nendpoint = '127.0.0.1:1'\nbatch_size = 10\n";

TEST(EntryTest, EndsBeforeLoginWithTheRightTextStreamAndStatus) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string_view> config;  // ./config/client_config.toml, if any
    std::string out;
    std::string err;
    int status;
  };
  const std::string hint = "\n\nFor more information, try '--help'.\n";
  const std::vector<Case> cases = {
      // The version flag ignores every other option and reads no configuration.
      {{"-v", "-u", "admin", "--batch-size", "5"}, std::nullopt, "2-1-1_ombrel_prod\n", "", 0},
      {{"--config-path", "nowhere.ini", "--version"}, std::nullopt, "2-1-1_ombrel_prod\n", "", 0},
      {{"--bogus", "-v"},
       std::nullopt,
       "",
       "error: unexpected argument '--bogus' found\n\nUsage: zembrova_client [OPTIONS]" + hint,
       2},
      {{"--connect-timeout", "-1"},
       std::nullopt,
       "",
       "error: unexpected argument '-1' found\n\nUsage: zembrova_client [OPTIONS]" + hint,
       2},
      {{"--graph-id=4294967296"},
       std::nullopt,
       "",
       "error: invalid value '4294967296' for '--graph-id <GRAPH_ID>': 4294967296 is not in "
       "0..=4294967295" +
           hint,
       2},
      // A user without a password is refused even when the file has both.
      {{"-u", "admin"},
       kCompleteConfig,
       "",
       "Validation error: Password is required when providing a user.\n",
       1},
      {{"-u", "admin", "-p", "pw"},
       std::nullopt,
       "Please config parameters in config/client_config.toml, or type -h for command line "
       "options\n",
       "",
       0},
      // A file that cannot be used says why, and fails.
      {{},
       "user = 'admin'\n",
       "",
       "Configuration error: ./config/client_config.toml: password is required\n",
       1},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    if (c.config) dir.write_file("config/client_config.toml", *c.config);
    const ProcessResult result = run_console_in(dir, c.args);
    EXPECT_EQ(result.out, c.out) << result.describe();
    EXPECT_EQ(result.err, c.err) << result.describe();
    EXPECT_EQ(result.exit_code, c.status) << result.describe();
  }
}

// A FIFO where the configuration file should be is no configuration file: the console does not
// wait for a writer to open it, and ends as with any other file it cannot read, the options giving
// the login or not.
TEST(EntryTest, FifoForAConfigurationFileIsRefusedWithoutWaiting) {
  const StandinServer server("{}");
  ASSERT_TRUE(server.ok()) << server.failure();
  struct Case {
    std::vector<std::string> args;
    std::string path;
  };
  const std::vector<Case> cases = {
      {{}, "./config/client_config.toml"},
      {{"--config-path", "fifo.toml"}, "fifo.toml"},
      {{"--config-path", "fifo.toml", "-u", "root", "-p", "pw", "-e", server.endpoint(), "-q", ""},
       "fifo.toml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.size());
    const TempDir dir;
    std::filesystem::create_directory(dir.path() / "config");
    dir.make_fifo("config/client_config.toml");
    dir.make_fifo("fifo.toml");
    const ProcessResult run = run_console_in(dir, c.args);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Configuration error: " + c.path + ": not a regular file\n");
    EXPECT_EQ(run.exit_code, 1) << run.describe();
  }
  EXPECT_TRUE(server.requests("Login").empty());
}

// The file at the default path supplies what the options leave out; the options win, an empty
// password included. The login request shows the merged configuration.
TEST(EntryTest, LoginUsesTheDefaultFileOverriddenByOptions) {
  const StandinServer server("{}");
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  dir.write_file("config/client_config.toml",
                 "user = 'file-user'\npassword = 'file-pw'\n"
                 "endpoint = '" +
                     server.endpoint() + "'\nbatch_size = 10\ngraph_id = 3\n");
  const ProcessResult run = run_console_in(dir, {"-u", "opt-user", "--password=", "-q", ""});
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  const auto logins = server.requests("Login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]["request"]["user"], "opt-user");
  // The recorded request leaves out string fields sent empty.
  EXPECT_FALSE(logins[0]["request"].contains("password")) << logins[0].dump();
  EXPECT_EQ(logins[0]["request"]["graph_id"], 3);
}

TEST(EntryTest, HelpGoesToStandardOutput) {
  const TempDir dir;
  const ProcessResult result = run_console_in(dir, {"-u", "admin", "--help"});
  EXPECT_TRUE(result.out.starts_with("Usage: zembrova_client [OPTIONS]\n\nOptions:\n"))
      << result.describe();
  EXPECT_TRUE(result.out.ends_with("  -h, --help                               Print help\n"))
      << result.describe();
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace zembrova::testing
