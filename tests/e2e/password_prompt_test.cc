// The password prompt on a terminal, end to end: while the console is stopped and continued, and
// the password it holds kept out of core dumps.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/session_harness.h"
#include "support/pty.h"

namespace zembrova::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;
constexpr std::string_view kPrompt = "Password for root: ";
constexpr std::string_view kPassword = "s3cret-typed";

constexpr std::string_view kStatement = R"({"statements": [{"statement": "RETURN 1", "batches": [
  {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

bool echo_on(const PtyProcess& console) { return (console.modes().c_lflag & ECHO) != 0; }

// Stopped at the prompt, by the stop key (which the console handles) or by SIGSTOP (which it
// cannot see), and continued by a shell that has set the terminal's modes with the echo on, the
// console turns the echo off again and shows the prompt again; the password typed then stays off
// the screen and logs in. The stop key stops it with the terminal's modes restored. Where no
// shell controls the console's process group, the kernel does not stop it, and the prompt
// shows again at once.
TEST(PasswordPromptTest, TheEchoGoesOffAgainWhenTheStoppedConsoleContinues) {
  // Under ThreadSanitizer the console's SIGCONT handler, which arrives while it reads the
  // password, has been seen to run only once the read ends: the sanitizer delivers signals at
  // points of its own.
  if (kThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer defers the handler past the read";
  const StandinServer server(kStatement);
  ASSERT_TRUE(server.ok()) << server.failure();
  struct Case {
    std::string name;
    bool job;        // started as a shell's job
    bool stop_key;   // else SIGSTOP
    int stopped_by;  // 0: not stopped
    bool echo_while_stopped;
  };
  const std::vector<Case> cases = {
      {"the stop key", true, true, SIGTSTP, true},
      {"SIGSTOP", true, false, SIGSTOP, false},
      {"the stop key without a shell", false, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir dir;
    ProcessOptions options;
    options.working_directory = dir.path().string();
    options.env = {{"ZEMBROVA_PASSWORD_PROMPT", "1"}, {"HOME", dir.path().string()}};
    const std::vector<std::string> args = {"-u", "root", "-e", server.endpoint(), "-q", "RETURN 1"};
    std::string failure;
    auto console = c.job ? PtyProcess::start_job(ZEMBROVA_CLIENT_BINARY, args, options, &failure)
                         : PtyProcess::start(ZEMBROVA_CLIENT_BINARY, args, options, &failure);
    ASSERT_TRUE(console) << failure;
    ASSERT_TRUE(console->wait_for(kPrompt, kWait)) << console->output();
    ASSERT_FALSE(echo_on(*console));

    if (c.stop_key) {
      console->type(std::string(1, static_cast<char>(console->modes().c_cc[VSUSP])));
    } else {
      ASSERT_EQ(kill(console->pid(), SIGSTOP), 0);
    }
    if (c.stopped_by != 0) {
      ASSERT_EQ(console->wait_stopped(kWait), c.stopped_by) << console->output();
      EXPECT_EQ(echo_on(*console), c.echo_while_stopped);
      termios shell_modes = console->modes();
      shell_modes.c_lflag |= ECHO;
      console->set_modes(shell_modes);
      ASSERT_EQ(kill(console->pid(), SIGCONT), 0);
    }

    ASSERT_TRUE(console->wait_for(kPrompt, kWait)) << console->output();
    EXPECT_FALSE(echo_on(*console));
    console->type(std::string(kPassword) + "\r");
    const ProcessResult result = console->wait_exit(kWait);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(result.out.find(kPassword), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Welcome to Zembrova"), std::string::npos) << result.out;
    EXPECT_TRUE(echo_on(*console));
    const std::vector<nlohmann::json> logins = server.requests("Login");
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins.back()["request"]["password"], kPassword);
  }
}

// Whether the kernel writes a core dump into the working directory of the process that dumps,
// where a test can find it: core_pattern names a file there, not a program (|...) or another
// folder.
bool cores_go_to_the_working_directory() {
  std::ifstream file("/proc/sys/kernel/core_pattern");
  std::string pattern;
  std::getline(file, pattern);
  return !pattern.empty() && pattern[0] != '|' && pattern.find('/') == std::string::npos;
}

std::vector<std::filesystem::path> files_in(const TempDir& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    files.push_back(entry.path());
  }
  return files;
}

// Ended by SIGQUIT with core dumps allowed (ulimit -c unlimited), a console that holds a password
// from the prompt or from the environment leaves no core file, unless ZEMBROVA_ALLOW_CORE_DUMP
// asks for one. A password given by -p is not kept from it: the process list shows it to every
// user anyway. The core files that are written hold the password.
TEST(CoreDumpTest, NoCoreFileHoldsAPasswordFromThePromptOrTheEnvironment) {
  if (kAddressSanitizer || kThreadSanitizer) {
    GTEST_SKIP() << "the sanitizers turn core dumps off (disable_coredump)";
  }
  if (!cores_go_to_the_working_directory()) {
    GTEST_SKIP() << "/proc/sys/kernel/core_pattern sends core dumps elsewhere";
  }
  if (rlimit limit{}; getrlimit(RLIMIT_CORE, &limit) != 0 || limit.rlim_max != RLIM_INFINITY) {
    GTEST_SKIP() << "core dumps are limited (ulimit -Hc)";
  }
  const StandinServer server(kStatement);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string password(kPassword);
  struct Case {
    std::string name;
    std::map<std::string, std::optional<std::string>> env;
    std::vector<std::string> args;  // after -u and -e
    bool at_the_password_prompt;    // the quit key there, else SIGQUIT at the console's prompt
    bool core;
  };
  const std::vector<Case> cases = {
      {"typed at the prompt", {{"ZEMBROVA_PASSWORD_PROMPT", "1"}}, {}, false, false},
      {"the quit key at the prompt", {{"ZEMBROVA_PASSWORD_PROMPT", "1"}}, {}, true, false},
      {"from the environment", {{"ZEMBROVA_PASSWORD", password}}, {}, false, false},
      {"typed, core dumps asked for",
       {{"ZEMBROVA_PASSWORD_PROMPT", "1"}, {"ZEMBROVA_ALLOW_CORE_DUMP", "1"}},
       {},
       false,
       true},
      {"given by -p", {}, {"-p", password}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempDir home;
    const TempDir working;
    ProcessOptions options;
    options.working_directory = working.path().string();
    options.env = c.env;
    options.env["HOME"] = home.path().string();
    options.env["TERM"] = "dumb";
    std::vector<std::string> args = {"-c",
                                     "ulimit -c unlimited && exec \"$0\" \"$@\"",
                                     ZEMBROVA_CLIENT_BINARY,
                                     "-u",
                                     "root",
                                     "-e",
                                     server.endpoint()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string failure;
    auto console = PtyProcess::start("/bin/sh", args, options, &failure);
    ASSERT_TRUE(console) << failure;
    if (c.env.contains("ZEMBROVA_PASSWORD_PROMPT")) {
      ASSERT_TRUE(console->wait_for(kPrompt, kWait)) << console->output();
    }
    if (c.at_the_password_prompt) {
      console->type(std::string(1, static_cast<char>(console->modes().c_cc[VQUIT])));
    } else {
      if (c.env.contains("ZEMBROVA_PASSWORD_PROMPT")) console->type(password + "\r");
      ASSERT_TRUE(console->wait_for(">> ", kWait)) << console->output();
      ASSERT_EQ(kill(console->pid(), SIGQUIT), 0);
    }
    const ProcessResult result = console->wait_exit(kWait);
    EXPECT_EQ(result.signal, SIGQUIT) << result.describe();

    const std::vector<std::filesystem::path> files = files_in(working);
    if (!c.core) {
      EXPECT_TRUE(files.empty()) << "a core file: " << files.front();
      continue;
    }
    ASSERT_EQ(files.size(), 1u);
    std::ifstream core(files.front(), std::ios::binary);
    const std::string dumped((std::istreambuf_iterator<char>(core)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(dumped.find(password), std::string::npos);
  }
}

}  // namespace
}  // namespace zembrova::testing
