// The login password taken from ZEMBROVA_PASSWORD, end to end.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

TEST(PasswordVariableTest, StandsForAMissingPasswordOption) {
  const StandinServer server("{}");
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string endpoint = server.endpoint();
  const std::string no_password = "Validation error: Password is required when providing a user.\n";
  const std::string no_user = "Validation error: User is required when providing a password.\n";
  struct Case {
    std::string name;
    std::optional<std::string> variable;  // nullopt: unset
    std::vector<std::string> args;
    bool with_file;  // a configuration file with user "file-user" and password "file-pw"
    std::optional<std::string> sent;  // the password the server receives; nullopt: no login
    std::string err;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"completes a user option", "env-pw", {"-u", "root", "-e", endpoint}, false, "env-pw", "", 0},
      {"set but empty", "", {"-u", "root", "-e", endpoint}, false, "", "", 0},
      {"loses to the password option",
       "env-pw",
       {"-u", "root", "-p", "pw", "-e", endpoint},
       false,
       "pw",
       "",
       0},
      {"wins over the file", "env-pw", {}, true, "env-pw", "", 0},
      {"is no user", "env-pw", {"-p", "pw"}, true, std::nullopt, no_user, 1},
      {"unset: a user option alone is refused",
       std::nullopt,
       {"-u", "root", "-e", endpoint},
       false,
       std::nullopt,
       no_password,
       1},
      {"unset: the file's password", std::nullopt, {}, true, "file-pw", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    if (c.with_file) {
      dir.write_file("config/client_config.toml",
                     "user = 'file-user'\npassword = 'file-pw'\nbatch_size = 1\nendpoint = '" +
                         endpoint + "'\n");
    }
    const std::size_t logins_before = server.requests("Login").size();
    ProcessOptions options;
    options.working_directory = dir.path().string();
    // The entry is passed even for nullopt, which removes the variable, so that a value in the
    // test's own environment cannot reach the console.
    options.env = {{"ZEMBROVA_PASSWORD", c.variable}};
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", ""});
    const ProcessResult run = run_process(ZEMBROVA_CLIENT_BINARY, args, options);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.describe();
    const auto logins = server.requests("Login");
    if (c.sent) {
      // Has to be an ASSERT: back() on an empty vector would be undefined behaviour if the login
      // never arrived.
      ASSERT_EQ(logins.size(), logins_before + 1);
      EXPECT_EQ(logins.back()["request"].value("password", ""), *c.sent);
    } else {
      EXPECT_EQ(run.out, "");
      // A refused combination of options ends the console before it contacts the server, so the
      // count stays where it was.
      EXPECT_EQ(logins.size(), logins_before);
    }
  }
}

}  // namespace
}  // namespace zembrova::testing
