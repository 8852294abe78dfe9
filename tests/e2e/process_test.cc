// The process helpers that every end-to-end test relies on: output capture, input, environment,
// working directory, timeouts.

#include "support/process.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "support/pty.h"
#include "support/temp.h"

namespace zembrova::testing {
namespace {

// Runs small shell programs through run_process and RunningProcess and checks what the helpers
// report about them. The first test covers run_process with input, environment and large outputs,
// the second the different ways a program can end, and the third a process that is read from and
// signalled while it runs.
TEST(ProcessTest, CapturesLargeOutputsWhileFeedingInput) {
  TempDir dir;
  ProcessOptions options;
  // 1 << 20 is 1048576, the count that wc -c prints as the first line of the expected head.
  options.stdin_text = std::string(1 << 20, 'x');
  // ${HOME-unset} prints "unset" only when HOME does not exist at all, so a nullopt that merely
  // emptied the variable would fail.
  options.env = {{"ZEMBROVA_PROCESS_TEST", "set"}, {"HOME", std::nullopt}};
  options.working_directory = dir.path().string();
  // Both streams far exceed a pipe's buffer, written after all input has been read.
  ProcessResult result =
      run_process("/bin/sh",
                  {"-c",
                   "wc -c; echo \"$ZEMBROVA_PROCESS_TEST ${HOME-unset} $(pwd)\"; "
                   "head -c 3000000 /dev/zero; head -c 2000000 /dev/zero >&2; exit 3"},
                  options);
  ASSERT_TRUE(result.failure.empty()) << result.failure;
  EXPECT_EQ(result.exit_code, 3);
  std::string expected_head = "1048576\nset unset " + dir.path().string() + "\n";
  EXPECT_EQ(result.out.substr(0, expected_head.size()), expected_head);
  EXPECT_EQ(result.out.size(), expected_head.size() + 3000000);
  EXPECT_EQ(result.err.size(), 2000000u);
}

TEST(ProcessTest, ReportsHowTheProgramEnded) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    int exit_code;
    int signal;
    bool timed_out;
    bool started;
  };
  const std::vector<Case> cases = {
      {"/bin/sh", {"-c", "exit 0"}, 0, 0, false, true},
      {"/bin/sh", {"-c", "kill -TERM $$"}, -1, SIGTERM, false, true},
      // The background sleep holds the output pipe open: the whole group must be killed.
      {"/bin/sh", {"-c", "sleep 30 & sleep 30"}, -1, SIGKILL, true, true},
      {"/nonexistent/program", {}, -1, 0, false, false},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    // Half a second ends the "sleep 30" row; the other rows finish by themselves long before.
    options.timeout = std::chrono::milliseconds(500);
    ProcessResult result = run_process(c.program, c.args, options);
    // An exit code of -1 means the program did not exit by itself. The signal, the timeout flag
    // and the failure text then tell a kill, a timeout and a failed start apart.
    EXPECT_EQ(result.exit_code, c.exit_code) << result.describe();
    EXPECT_EQ(result.signal, c.signal) << result.describe();
    EXPECT_EQ(result.timed_out, c.timed_out) << result.describe();
    EXPECT_EQ(result.failure.empty(), c.started) << result.describe();
  }
}

TEST(ProcessTest, RunningProcessReadsLinesAndStops) {
  std::string failure;
  std::unique_ptr<RunningProcess> process =
      RunningProcess::start("/bin/sh",
                            {"-c",
                             "trap 'echo bye; exit 4' TERM; echo problem >&2; echo first; "
                             "while :; do sleep 0.05; done"},
                            {}, &failure);
  ASSERT_NE(process, nullptr) << failure;
  // The script sets its trap before it prints "first", so once this line is read, SIGTERM is sure
  // to meet the handler.
  EXPECT_EQ(process->read_line(std::chrono::seconds(10)), "first");
  ProcessResult result = process->stop(SIGTERM, std::chrono::seconds(10));
  EXPECT_EQ(result.exit_code, 4) << result.describe();
  // The line already taken by read_line is not repeated; only the later output is left.
  EXPECT_EQ(result.out, "bye\n");
  EXPECT_EQ(result.err, "problem\n");
}

// Sets variables in the test program's environment for its lifetime, as a runner's would be.
class VariablesSet {
 public:
  VariablesSet(std::vector<std::string> names, const char* value) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* before = std::getenv(name.c_str());
      saved_.push_back(before != nullptr ? std::optional<std::string>(before) : std::nullopt);
      ::setenv(name.c_str(), value, 1);
    }
  }
  ~VariablesSet() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) {
        ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(names_[i].c_str());
      }
    }
  }
  VariablesSet(const VariablesSet&) = delete;
  VariablesSet& operator=(const VariablesSet&) = delete;

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};

// The console's variables in the test program's environment, whatever the runner has set, reach
// no program a test starts, piped or on a terminal: only those the test sets do.
TEST(ProcessTest, ConsoleVariablesReachAProgramOnlyWhenTheTestSetsThem) {
  VariablesSet inherited({"ZEMBROVA_PASSWORD", "ZEMBROVA_PAGER"}, "inherited");
  ProcessOptions options;
  options.env = {{"ZEMBROVA_PAGER", "given"}};
  const std::vector<std::string> args = {
      "-c", "echo \"${ZEMBROVA_PASSWORD-unset} ${ZEMBROVA_PAGER-unset}\""};

  ProcessResult piped = run_process("/bin/sh", args, options);
  EXPECT_EQ(piped.out, "unset given\n") << piped.describe();
  std::string failure;
  std::unique_ptr<PtyProcess> terminal = PtyProcess::start("/bin/sh", args, options, &failure);
  ASSERT_NE(terminal, nullptr) << failure;
  ProcessResult on_terminal = terminal->wait_exit(std::chrono::seconds(10));
  EXPECT_EQ(on_terminal.out, "unset given\r\n") << on_terminal.describe();
}

}  // namespace
}  // namespace zembrova::testing
