// Where the console finds its settings beside the command line, end to end: the user's own file,
// a file and a profile named by variables, files that cannot be used, and the password asked for
// on the terminal.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/session_harness.h"
#include "support/pty.h"

namespace zembrova::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;

constexpr std::string_view kStatement = R"({"statements": [{"statement": "RETURN 1", "batches": [
  {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

std::string login_keys(const StandinServer& server) {
  return "user = 'root'\npassword = 'pw'\nbatch_size = 1\nendpoint = '" + server.endpoint() + "'\n";
}

ProcessResult run_in(const TempDir& dir, std::map<std::string, std::optional<std::string>> env,
                     std::vector<std::string> args = {"-q", "RETURN 1"}) {
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = std::move(env);
  return run_process(ZEMBROVA_CLIENT_BINARY, args, options);
}

// The user's own file is found from any folder; one that others may read is used with a warning.
TEST(SettingsSourcesTest, TheUsersOwnFileFromAnyFolder) {
  const StandinServer server(kStatement);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir home;
  const std::string own =
      home.write_file(".config/zembrova/client_config.toml", login_keys(server)).string();
  const TempDir elsewhere;
  const std::map<std::string, std::optional<std::string>> env = {{"HOME", home.path().string()},
                                                                 {"XDG_CONFIG_HOME", std::nullopt}};

  ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
  const ProcessResult private_file = run_in(elsewhere, env);
  EXPECT_EQ(private_file.exit_code, 0) << private_file.describe();
  EXPECT_EQ(private_file.err, "");
  EXPECT_TRUE(private_file.out.starts_with(welcome_lines(server))) << private_file.out;

  ASSERT_EQ(::chmod(own.c_str(), 0644), 0);
  const ProcessResult shared_file = run_in(elsewhere, env);
  EXPECT_EQ(shared_file.exit_code, 0) << shared_file.describe();
  EXPECT_EQ(shared_file.err, "Attention: the settings file " + own +
                                 " is readable by others (mode 0644); it should be readable by "
                                 "its owner only\n");
  EXPECT_EQ(server.requests("Login").size(), 2u);
}

// ZEMBROVA_CONFIG names the file, ZEMBROVA_PROFILE a profile in it; a profile the file does not
// hold stops the run before any connection.
TEST(SettingsSourcesTest, AFileAndAProfileNamedByVariables) {
  const StandinServer server(kStatement);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  const std::string file = dir.write_file("clusters.toml",
                                          "user = 'root'\npassword = 'pw'\nbatch_size = 1\n"
                                          "endpoint = '127.0.0.1:1'\n[profile.test]\nendpoint = '" +
                                              server.endpoint() + "'\n")
                               .string();
  const ProcessResult chosen =
      run_in(dir, {{"ZEMBROVA_CONFIG", file}, {"ZEMBROVA_PROFILE", "test"}});
  EXPECT_EQ(chosen.exit_code, 0) << chosen.describe();
  EXPECT_TRUE(chosen.out.starts_with(welcome_lines(server))) << chosen.out;

  const ProcessResult missing =
      run_in(dir, {{"ZEMBROVA_CONFIG", file}, {"ZEMBROVA_PROFILE", "prod"}});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "Configuration error: " + file +
                             ": no profile prod (ZEMBROVA_PROFILE); its profiles: test\n");
  EXPECT_EQ(server.requests("Login").size(), 1u);
}

// A settings file that was named, or found where the console looks, and cannot be used ends the
// run before any connection with its path and the reason, also when the options give the whole
// login; only without any file at all does the console run on the options, or give its hint.
TEST(SettingsSourcesTest, AFileThatCannotBeUsedEndsTheRunWhateverTheOptionsGive) {
  const StandinServer server(kStatement);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::vector<std::string> login = {"-u", "root",    "-p", "pw", "-e", server.endpoint(),
                                          "-q", "RETURN 1"};
  std::string deep_key = "a";
  for (int part = 1; part < 50000; ++part) deep_key += ".a";
  struct Case {
    std::string name;
    std::string file;  // written in the working directory, or in HOME when it starts so
    std::string content;
    std::vector<std::string> args;  // before the login options
    std::map<std::string, std::optional<std::string>> env;
    std::string err;  // after "Configuration error: "
  };
  const std::vector<Case> cases = {
      {"a named file that is missing",
       "",
       "",
       {"--config-path", "nothere.toml"},
       {},
       "nothere.toml: No such file or directory"},
      {"a named file of the wrong type",
       "named.toml",
       "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = \"100\"\n",
       {},
       {{"ZEMBROVA_CONFIG", "named.toml"}},
       "named.toml: batch_size must be an integer"},
      {"the working directory's file, not TOML",
       "config/client_config.toml",
       "user = 'u'\npassword = \"pw",
       {},
       {},
       "./config/client_config.toml: line 2, column 15: Error while parsing string: "
       "encountered end-of-file"},
      {"a key nesting too deeply",
       "deep.toml",
       deep_key + " = 1\n",
       {"--config-path", "deep.toml"},
       {},
       "deep.toml: line 1: keys and values nest deeper than 64 levels"},
      {"the user's own file, not UTF-8",
       "HOME/.config/zembrova/client_config.toml",
       "user = \"Zo\xeb\"\n",
       {},
       {},
       "HOME/.config/zembrova/client_config.toml: not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    const TempDir home;
    std::string expected = c.err;
    if (c.file.starts_with("HOME/")) {
      const std::string path = home.write_file(c.file.substr(5), c.content).string();
      ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
      expected = path + c.err.substr(c.file.size());
    } else if (!c.file.empty()) {
      dir.write_file(c.file, c.content);
    }
    std::map<std::string, std::optional<std::string>> env = c.env;
    env["HOME"] = home.path().string();
    env["XDG_CONFIG_HOME"] = std::nullopt;
    for (const bool with_login : {false, true}) {
      std::vector<std::string> args = c.args;
      if (with_login) args.insert(args.end(), login.begin(), login.end());
      const ProcessResult run = run_in(dir, env, args);
      EXPECT_EQ(run.exit_code, 1) << run.describe();
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, "Configuration error: " + expected + "\n");
    }
  }
  EXPECT_TRUE(server.requests("Login").empty());

  // No file anywhere: the hint (status 0), or the run on the options alone.
  const TempDir empty;
  const std::map<std::string, std::optional<std::string>> nowhere = {
      {"HOME", empty.path().string()}, {"XDG_CONFIG_HOME", std::nullopt}};
  const ProcessResult hint = run_in(empty, nowhere);
  EXPECT_EQ(hint.exit_code, 0) << hint.describe();
  EXPECT_EQ(hint.out,
            "Please config parameters in config/client_config.toml, or type -h for command line "
            "options\n");
  EXPECT_EQ(hint.err, "");
  const ProcessResult options_alone = run_in(empty, nowhere, login);
  EXPECT_EQ(options_alone.exit_code, 0) << options_alone.describe();
  EXPECT_TRUE(options_alone.out.starts_with(welcome_lines(server))) << options_alone.out;
  EXPECT_EQ(server.requests("Login").size(), 1u);
}

// A word of ZEMBROVA_PASSWORD_PROMPT that is no switch is named, before a password is asked for.
TEST(SettingsSourcesTest, APromptWordThatIsNoSwitchIsNamed) {
  const TempDir dir;
  const ProcessResult run =
      run_in(dir, {{"ZEMBROVA_PASSWORD_PROMPT", "maybe"}, {"HOME", dir.path().string()}},
             {"-u", "root", "-e", "127.0.0.1:1", "-q", "RETURN 1"});
  EXPECT_EQ(run.exit_code, 1) << run.describe();
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "invalid ZEMBROVA_PASSWORD_PROMPT \"maybe\" (accepted values: 1, true, on, yes, 0, "
            "false, off, no)\n");
}

// The names in the error of a missing profile show their control characters, the profile asked
// for and those the file holds: the line reaches the terminal, which would obey them.
TEST(SettingsSourcesTest, AMissingProfilesErrorShowsTheNamesControlCharacters) {
  const TempDir dir;
  const std::string file =
      dir.write_file("clusters.toml",
                     "user = 'root'\npassword = 'pw'\nbatch_size = 1\nendpoint = '127.0.0.1:1'\n"
                     "[profile.\"t\\u001b]0;x\\u0007\"]\nuser = 't'\n")
          .string();
  const ProcessResult missing =
      run_in(dir, {{"ZEMBROVA_CONFIG", file}, {"ZEMBROVA_PROFILE", "p\x1b[2J\x1bP$q\x1b\\"}});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Configuration error: " + file +
                             ": no profile p\\x1B[2J\\x1BP$q\\x1B\\ (ZEMBROVA_PROFILE); its "
                             "profiles: t\\x1B]0;x\\x07\n");
}

// The password is asked for on the terminal with the echo off; what is typed reaches the login
// and never the screen, and the terminal's echo comes back.
TEST(SettingsSourcesTest, ThePasswordIsAskedForWithTheEchoOff) {
  const StandinServer server(kStatement);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_PASSWORD_PROMPT", "1"}, {"HOME", dir.path().string()}};
  std::string failure;
  auto console = PtyProcess::start(ZEMBROVA_CLIENT_BINARY,
                                   {"-u", "root", "-e", server.endpoint(), "-q", "RETURN 1"},
                                   options, &failure);
  ASSERT_TRUE(console) << failure;
  ASSERT_TRUE(console->wait_for("Password for root: ", kWait)) << console->output();
  // The prompt is written once the echo is off.
  EXPECT_EQ(console->modes().c_lflag & ECHO, 0u);
  console->type("s3cret\r");
  const ProcessResult result = console->wait_exit(kWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.out.find("s3cret"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Welcome to Zembrova"), std::string::npos) << result.out;
  EXPECT_NE(console->modes().c_lflag & ECHO, 0u);
  const std::vector<nlohmann::json> logins = server.requests("Login");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0]["request"]["password"], "s3cret");
}

// Without a terminal to ask on, the run ends before any connection.
TEST(SettingsSourcesTest, NoTerminalToAskThePasswordOn) {
  const StandinServer server(kStatement);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_PASSWORD_PROMPT", "true"}};
  options.without_terminal = true;
  const ProcessResult result = run_process(
      ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-e", server.endpoint(), "-q", "RETURN 1"}, options);
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Password prompt: no terminal to ask for the password on (/dev/tty: No such device or "
            "address); set ZEMBROVA_PASSWORD or the password key instead\n");
  EXPECT_TRUE(server.requests("Login").empty());
}

}  // namespace
}  // namespace zembrova::testing
