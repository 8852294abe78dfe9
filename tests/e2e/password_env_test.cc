// The login password taken from ZEMBROVA_PASSWORD, end to end.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

// Runs the console once per case against one shared server and checks which password, if any,
// reaches the login. The order of precedence is the -p option, then the variable, then the
// settings file. The variable only supplies a password: the user still has to come from -u or from
// the file.
TEST(PasswordVariableTest, StandsForAMissingPasswordOption) {
  const StandinServer server("{}");
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string endpoint = server.endpoint();
  const std::string no_password = "Validation error: Password is required when providing a user.\n";
  const std::string no_user = "Validation error: User is required when providing a password.\n";
  const std::string complete_file =
      "user = 'file-user'\npassword = 'file-pw'\nbatch_size = 1\nendpoint = '" + endpoint + "'\n";
  const std::string file_without_password =
      "user = 'file-user'\nbatch_size = 1\nendpoint = '" + endpoint + "'\n";
  // Printed on standard output with exit status 0, unlike the two validation errors above, which
  // go to standard error with status 1.
  const std::string configure =
      "Please config parameters in config/client_config.toml, or type -h for command line "
      "options\n";
  struct Case {
    std::string name;
    std::optional<std::string> variable;  // nullopt: unset
    std::vector<std::string> args;
    std::optional<std::string> file;  // ./config/client_config.toml, if any
    // Also selects the checks after the run: with a value exactly one new login is expected, with
    // nullopt none.
    std::optional<std::string> sent;  // the password the server receives; nullopt: no login
    std::string err;
    int exit_code;
    std::string out_without_login = "";
  };
  // "is no user" has a complete file, yet -p without -u is still refused: the file's user does not
  // fill in for the missing option. The file without a password appears twice, once completed by
  // the variable and once refused without it.
  const std::vector<Case> cases = {
      {"completes a user option",
       "env-pw",
       {"-u", "root", "-e", endpoint},
       std::nullopt,
       "env-pw",
       "",
       0},
      {"set but empty", "", {"-u", "root", "-e", endpoint}, std::nullopt, "", "", 0},
      {"loses to the password option",
       "env-pw",
       {"-u", "root", "-p", "pw", "-e", endpoint},
       std::nullopt,
       "pw",
       "",
       0},
      {"wins over the file", "env-pw", {}, complete_file, "env-pw", "", 0},
      {"completes a file without a password", "env-pw", {}, file_without_password, "env-pw", "", 0},
      {"is no user", "env-pw", {"-p", "pw"}, complete_file, std::nullopt, no_user, 1},
      {"unset: a user option alone is refused",
       std::nullopt,
       {"-u", "root", "-e", endpoint},
       std::nullopt,
       std::nullopt,
       no_password,
       1},
      {"unset: the file's password", std::nullopt, {}, complete_file, "file-pw", "", 0},
      {"unset: a file without a password is incomplete",
       std::nullopt,
       {},
       file_without_password,
       std::nullopt,
       "Configuration error: ./config/client_config.toml: password is required\n",
       1},
      {"without any file, the variable and an endpoint are no login",
       "env-pw",
       {"-e", endpoint},
       std::nullopt,
       std::nullopt,
       "",
       0,
       configure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case, so that a settings file written for one cannot be found by the
    // next.
    const TempDir dir;
    if (c.file) dir.write_file("config/client_config.toml", *c.file);
    // The server keeps the logins of earlier cases, so only the difference counts. When "is no
    // user" starts, five are recorded, and five must remain.
    const std::size_t logins_before = server.requests("Login").size();
    ProcessOptions options;
    options.working_directory = dir.path().string();
    options.env = {{"ZEMBROVA_PASSWORD", c.variable}};
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", ""});
    const ProcessResult run = run_process(ZEMBROVA_CLIENT_BINARY, args, options);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.describe();
    const auto logins = server.requests("Login");
    if (c.sent) {
      // Stops the test on a mismatch, because back() below needs a login to exist and has to be
      // the one this run made.
      ASSERT_EQ(logins.size(), logins_before + 1);
      EXPECT_EQ(logins.back()["request"].value("password", ""), *c.sent);
      // A case that logs in without arguments of its own takes its user from the file; the others
      // pass -u root. This reads c.args, since args has -q added.
      EXPECT_EQ(logins.back()["request"].value("user", ""), c.args.empty() ? "file-user" : "root");
    } else {
      EXPECT_EQ(run.out, c.out_without_login);
      EXPECT_EQ(logins.size(), logins_before);
    }
  }
}

}  // namespace
}  // namespace zembrova::testing
