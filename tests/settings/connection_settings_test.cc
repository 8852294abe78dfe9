// How the login's settings come together: profiles, the user and the endpoints from the
// environment, lists of endpoints and the password prompt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/command_lines.h"
#include "settings/resolve.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using Stream = StartupEnding::Stream;
using testing::joined;
using testing::parse;

StartupEnding failure(std::string text) { return {std::move(text) + "\n", Stream::kStderr, 1}; }

// What a resolved configuration says of the login, in one line: "user/password@endpoints" with
// the endpoints joined by commas, and " prompt" when the password is to be asked for.
std::string login_of(const tl::expected<ClientConfig, StartupEnding>& config) {
  if (!config) return config.error().text;
  std::string text = config->user + "/" + config->password + "@" + config->endpoint;
  for (const std::string& more : config->fallback_endpoints) text += "," + more;
  if (needs_password_prompt(*config)) text += " prompt";
  return text;
}

// Runs in the temporary directory, so that a run that names no file has none.
class ConnectionSettingsTest : public ::testing::Test {
 protected:
  ConnectionSettingsTest() : started_in_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~ConnectionSettingsTest() override { std::filesystem::current_path(started_in_); }

  std::string write(std::string_view name, std::string_view content) {
    return dir_.write_file(name, content).string();
  }

  tl::expected<ClientConfig, StartupEnding> resolved(std::vector<std::string_view> args,
                                                     SettingsEnvironment environment) {
    const tl::expected<ClientArgs, StartupEnding> parsed = parse(args);
    if (!parsed) return tl::unexpected(parsed.error());
    return resolve_settings(gather_settings(*parsed, std::move(environment)));
  }

  testing::TempDir dir_;
  std::filesystem::path started_in_;
  const std::string missing_ = (dir_.path() / "missing.toml").string();
};

// A profile's keys replace the top-level ones of its file; its endpoint or endpoints replaces
// both of the top level.
TEST_F(ConnectionSettingsTest, ProfilesOverrideTheTopLevelOfTheirFile) {
  const std::string file = write("profiles.toml",
                                 "user = 'top'\npassword = 'top-pw'\nendpoint = 'top:1'\n"
                                 "batch_size = 5\n"
                                 "[profile.prod]\nuser = 'prod'\nendpoints = ['p1:1', 'p2:2']\n"
                                 "[profile.dev]\npassword = 'dev-pw'\n"
                                 "[profile.broken]\nendpoint = 'b:1'\nendpoints = ['b:2']\n");
  const std::string plain =
      write("plain.toml", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n");
  // Names that would set the window title and clear the screen.
  const std::string titled = write("titled.toml",
                                   "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n"
                                   "[profile.\"t\\u001b]0;x\\u0007\"]\nuser = 't'\n");
  const std::string clearing = "c\x1b[2J\r";
  struct Case {
    std::string profile;
    std::string file;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", file, "top/top-pw@top:1"},
      {"prod", file, "prod/top-pw@p1:1,p2:2"},
      {"dev", file, "top/dev-pw@top:1"},
      {"broken", file,
       "Configuration error: endpoint and endpoints are both given in profile broken in " + file +
           "\n"},
      {"test", file,
       "Configuration error: " + file +
           ": no profile test (ZEMBROVA_PROFILE); its profiles: broken, dev, prod\n"},
      {"test", plain,
       "Configuration error: " + plain +
           ": no profile test (ZEMBROVA_PROFILE); the file holds no profiles\n"},
      // A file that cannot be read says why; without any file, the profile is missed.
      {"test", missing_, "Configuration error: " + missing_ + ": No such file or directory\n"},
      {"test", "",
       "Configuration error: ./config/client_config.toml: no profile test (ZEMBROVA_PROFILE): the "
       "file could not be read\n"},
      {clearing, titled,
       "Configuration error: " + titled +
           ": no profile c\\x1B[2J\\r (ZEMBROVA_PROFILE); its profiles: t\\x1B]0;x\\x07\n"},
      {clearing, plain,
       "Configuration error: " + plain +
           ": no profile c\\x1B[2J\\r (ZEMBROVA_PROFILE); the file holds no profiles\n"},
      {"t\x1b]0;x\x07", titled, "t/p@h:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + " in " + c.file);
    std::vector<std::string_view> args;
    if (!c.file.empty()) args = {"--config-path", c.file};
    EXPECT_EQ(login_of(resolved(args, {{"ZEMBROVA_PROFILE", c.profile}})), c.expected);
  }
  // A profile's value that cannot be used is named with the profile.
  const std::string bad = write("bad.toml",
                                "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n"
                                "[profile.odd]\nendpoints = []\n");
  EXPECT_EQ(resolved({"--config-path", bad}, {{"ZEMBROVA_PROFILE", "odd"}}),
            tl::unexpected(failure("Configuration error: endpoints of profile odd in " + bad +
                                   " must be a non-empty list of non-empty strings")));
}

// Option over variable over file, for the user and the endpoints; a single endpoint (option or
// ZEMBROVA_ENDPOINT) over a list from a lower or the same source.
TEST_F(ConnectionSettingsTest, UserAndEndpointsFromEverySource) {
  const std::string single =
      write("single.toml", "user = 'f'\npassword = 'fp'\nendpoint = 'f:1'\nbatch_size = 5\n");
  const std::string listed = write(
      "listed.toml", "user = 'f'\npassword = 'fp'\nendpoints = ['f:1', 'f:2']\nbatch_size = 5\n");
  const std::string both = write("both.toml",
                                 "user = 'f'\npassword = 'fp'\nendpoint = 'f:1'\n"
                                 "endpoints = ['f:2']\nbatch_size = 5\n");
  struct Case {
    std::vector<std::string_view> args;
    SettingsEnvironment environment;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"--config-path", single}, {{"ZEMBROVA_USER", "v"}}, "v/fp@f:1"},
      {{"--config-path", single, "-u", "o", "-p", "op"}, {{"ZEMBROVA_USER", "v"}}, "o/op@f:1"},
      {{"--config-path", single}, {{"ZEMBROVA_ENDPOINT", "v:1"}}, "f/fp@v:1"},
      {{"--config-path", single}, {{"ZEMBROVA_ENDPOINTS", "v:1, v:2"}}, "f/fp@v:1,v:2"},
      {{"--config-path", listed}, {}, "f/fp@f:1,f:2"},
      {{"--config-path", listed}, {{"ZEMBROVA_ENDPOINTS", "v:1,v:2,v:3"}}, "f/fp@v:1,v:2,v:3"},
      {{"--config-path", listed}, {{"ZEMBROVA_ENDPOINT", "v:9"}}, "f/fp@v:9"},
      {{"--config-path", listed, "-e", "o:1"}, {{"ZEMBROVA_ENDPOINTS", "v:1,v:2"}}, "f/fp@o:1"},
      {{"--config-path", listed},
       {{"ZEMBROVA_ENDPOINT", "v:9"}, {"ZEMBROVA_ENDPOINTS", "v:1,v:2"}},
       "f/fp@v:9"},
      // Empty variables are unset.
      {{"--config-path", single},
       {{"ZEMBROVA_USER", ""}, {"ZEMBROVA_ENDPOINT", ""}, {"ZEMBROVA_ENDPOINTS", ""}},
       "f/fp@f:1"},
      // The variables make a run without a file, as the options do.
      {{},
       {{"ZEMBROVA_USER", "v"}, {"ZEMBROVA_PASSWORD", "vp"}, {"ZEMBROVA_ENDPOINTS", "a:1,b:2"}},
       "v/vp@a:1,b:2"},
      {{"--config-path", both},
       {},
       "Configuration error: endpoint and endpoints are both given in " + both + "\n"},
      {{"--config-path", single},
       {{"ZEMBROVA_ENDPOINTS", "a:1,,b:2"}},
       "invalid ZEMBROVA_ENDPOINTS \"a:1,,b:2\" (endpoints separated by commas)\n"},
      // A user from the environment needs a password, which the file may give.
      {{},
       {{"ZEMBROVA_USER", "v"}, {"ZEMBROVA_ENDPOINT", "a:1"}},
       "Validation error: Password is required when providing a user.\n"},
      // Whether a file that cannot be read gives the password is unknown: it says why instead.
      {{"--config-path", missing_},
       {{"ZEMBROVA_USER", "v"}, {"ZEMBROVA_ENDPOINT", "a:1"}},
       "Configuration error: " + missing_ + ": No such file or directory\n"},
      {{"--config-path", single, "-p", "op"}, {{"ZEMBROVA_USER", "v"}}, "v/op@f:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    EXPECT_EQ(login_of(resolved(c.args, c.environment)), c.expected);
  }
  // The endpoint of a list comes from where the list came from.
  const tl::expected<ClientConfig, StartupEnding> from_list =
      resolved({"--config-path", listed}, {});
  ASSERT_TRUE(from_list);
  EXPECT_EQ(from_list->origin(Setting::kEndpoint).describe(), "endpoints in " + listed);
}

// With the prompt on, a password that no source gives is asked for; one that a source gives is
// not.
TEST_F(ConnectionSettingsTest, PasswordPromptWhenNoSourceGivesAPassword) {
  const std::string no_password =
      write("no_password.toml", "user = 'f'\nendpoint = 'f:1'\nbatch_size = 5\n");
  const std::string prompting = write(
      "prompting.toml", "user = 'f'\nendpoint = 'f:1'\nbatch_size = 5\npassword_prompt = true\n");
  const std::string with_password =
      write("with_password.toml",
            "user = 'f'\npassword = 'fp'\nendpoint = 'f:1'\nbatch_size = 5\n"
            "password_prompt = true\n");
  const std::string accepted = " (accepted values: 1, true, on, yes, 0, false, off, no)";
  struct Case {
    std::vector<std::string_view> args;
    SettingsEnvironment environment;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{"--config-path", prompting}, {}, "f/@f:1 prompt"},
      {{"--config-path", no_password}, {{"ZEMBROVA_PASSWORD_PROMPT", "ON"}}, "f/@f:1 prompt"},
      {{"--config-path", prompting},
       {{"ZEMBROVA_PASSWORD_PROMPT", "no"}},
       "Configuration error: " + prompting + ": password is required\n"},
      {{"--config-path", with_password}, {}, "f/fp@f:1"},
      {{"--config-path", prompting}, {{"ZEMBROVA_PASSWORD", "vp"}}, "f/vp@f:1"},
      {{"--config-path", prompting, "-u", "o", "-p", "op"}, {}, "o/op@f:1"},
      // A user option alone is enough when the password is asked for.
      {{"--config-path", prompting, "-u", "o"}, {}, "o/@f:1 prompt"},
      {{"-u", "o", "-e", "h:1"}, {{"ZEMBROVA_PASSWORD_PROMPT", "yes"}}, "o/@h:1 prompt"},
      {{"--config-path", no_password},
       {{"ZEMBROVA_PASSWORD_PROMPT", "maybe"}},
       "invalid ZEMBROVA_PASSWORD_PROMPT \"maybe\"" + accepted + "\n"},
      // A word that is no switch is named also where the user's password is checked for.
      {{"-u", "o", "-e", "h:1"},
       {{"ZEMBROVA_PASSWORD_PROMPT", "maybe"}},
       "invalid ZEMBROVA_PASSWORD_PROMPT \"maybe\"" + accepted + "\n"},
      {{"--config-path", no_password},
       {{"ZEMBROVA_USER", "v"}, {"ZEMBROVA_PASSWORD_PROMPT", "Sometimes"}},
       "invalid ZEMBROVA_PASSWORD_PROMPT \"Sometimes\"" + accepted + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    EXPECT_EQ(login_of(resolved(c.args, c.environment)), c.expected);
  }
  const std::string wrong_key = write(
      "wrong_key.toml", "user = 'f'\nendpoint = 'f:1'\nbatch_size = 5\npassword_prompt = 'yes'\n");
  for (const std::vector<std::string_view>& args :
       {std::vector<std::string_view>{"--config-path", wrong_key},
        std::vector<std::string_view>{"--config-path", wrong_key, "-u", "o"}}) {
    EXPECT_EQ(resolved(args, {}),
              tl::unexpected(failure("Configuration error: password_prompt in " + wrong_key +
                                     " must be true or false")))
        << joined(args);
  }
}

// The start-up step asks its terminal for a password that is to be asked for, and stores what was
// typed; a terminal that cannot ask ends the run. Each check runs in a child process of its own,
// as the configuration is stored once per process.
TEST_F(ConnectionSettingsTest, StartUpAsksTheTerminalForThePassword) {
  const std::string prompting = write(
      "prompting.toml", "user = 'f'\nendpoint = 'f:1'\nbatch_size = 5\npassword_prompt = true\n");
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", prompting});
  ASSERT_TRUE(args);
  const auto typed_is_stored = [&] {
    testing::ScriptedTerminal terminal("typed");
    return args->use_arg_init_config(terminal) &&
           terminal.asked_for == std::vector<std::string>{"f"} &&
           ClientConfig::get()->password == "typed";
  };
  EXPECT_EXIT(std::exit(typed_is_stored() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
  const auto no_terminal_ends_the_run = [&] {
    testing::ScriptedTerminal terminal;
    const tl::expected<void, StartupEnding> used = args->use_arg_init_config(terminal);
    return !used && used.error() == failure("no terminal") &&
           ClientConfig::set_instance(ClientConfig{});
  };
  EXPECT_EXIT(std::exit(no_terminal_ends_the_run() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
  // With a password given, nothing is asked.
  const auto nothing_asked = [&] {
    const tl::expected<ClientArgs, StartupEnding> given =
        parse({"--config-path", prompting, "-u", "o", "-p", "op"});
    testing::ScriptedTerminal terminal("typed");
    return given && given->use_arg_init_config(terminal) && terminal.asked_for.empty() &&
           ClientConfig::get()->password == "op";
  };
  EXPECT_EXIT(std::exit(nothing_asked() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zembrova
