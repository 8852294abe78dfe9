// Standard output as scripts and logs see it: output that cannot be written is an error, and
// what was printed is visible while the console waits on the server.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

constexpr std::string_view kOneRow = R"({"statements": [{"statement": "q", "batches": [
  {"state": 3, "data": [["c"], [[[{"String": "a"}], 0], [[{"Vector": []}, {"Vector": []}], 0]]]}
]}]})";

TEST(OutputTest, OutputThatCannotBeWrittenIsAnError) {
  struct Case {
    std::string redirection;  // of the console's standard output, in shell syntax
    std::vector<std::string> args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {">/dev/full", {"-q", "q"}, "write error: No space left on device\n"},
      // A closed standard output: its number must not go to another descriptor.
      {">&-", {"-q", "q"}, "write error: Bad file descriptor\n"},
      {">/dev/full", {"-v"}, "write error: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirection + " " + c.args.front());
    const StandinServer server(kOneRow);
    ASSERT_TRUE(server.ok()) << server.failure();
    const TempDir dir;
    // The shell redirects, then runs the console ("$0") with the arguments that follow.
    std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" " + c.redirection};
    const std::vector<std::string> console = {
        ZEMBROVA_CLIENT_BINARY, "-u", "root", "-p", "pw", "-e", server.endpoint()};
    args.insert(args.end(), console.begin(), console.end());
    args.insert(args.end(), c.args.begin(), c.args.end());
    ProcessOptions options;
    options.working_directory = dir.path().string();
    const ProcessResult run = run_process("/bin/sh", args, options);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.exit_code, 1) << run.describe();
  }
}

TEST(OutputTest, PrintedLinesAreVisibleWhileTheServerIsAwaited) {
  const std::string first_batch =
      R"({"state": 1, "data": [["c"], [[[{"String": "a"}], 0],
                                       [[{"Vector": []}, {"Vector": []}], 0]]]})";
  const std::string last_batch = R"({"state": 3, "data": [["c"], []]})";
  // The answer the console waits for comes long after the test has given up.
  const std::string stalled = R"("delay_ms": 120000, )";
  struct Case {
    std::string batches;
    std::string awaited_line;  // the last line printed before the stalled call
  };
  const std::vector<Case> cases = {
      {"[{" + stalled + first_batch.substr(1) + "]", "start executing statement: q"},
      {"[" + first_batch + ", {" + stalled + last_batch.substr(1) + "]",
       "batch@0 rows:1 spends: Nms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.awaited_line);
    const StandinServer server(R"({"statements": [{"statement": "q", "batches": )" + c.batches +
                               "}]}");
    ASSERT_TRUE(server.ok()) << server.failure();
    const TempDir dir;
    ProcessOptions options;
    options.working_directory = dir.path().string();
    std::string failure;
    const auto console = RunningProcess::start(
        ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-p", "pw", "-e", server.endpoint(), "-q", "q"},
        options, &failure);
    ASSERT_NE(console, nullptr) << failure;
    bool seen = false;
    while (!seen) {
      const std::optional<std::string> line = console->read_line(std::chrono::seconds(30));
      if (!line) break;
      seen = mask_variable(*line) == c.awaited_line;
    }
    const ProcessResult run = console->stop(SIGTERM, std::chrono::seconds(10));
    EXPECT_TRUE(seen) << run.describe();
  }
}

}  // namespace
}  // namespace zembrova::testing
