// The pager of the interactive console, on a pseudo-terminal: each statement's output goes
// through it, quitting it early ends only that output, and a pager that cannot start is skipped.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/pty.h"
#include "support/standin.h"
#include "support/temp.h"

namespace zembrova::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20s;

// "small" is a one-cell table; "big" is 100 batches of 1,000 rows, far more than a pipe holds.
constexpr std::string_view kScenario = R"({"statements": [
  {"statement": "small;", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]},
  {"statement": "big;", "generate": {"rows": 100000, "batch": 1000, "columns": 5,
                                      "form": "protobuf"}}]})";

class PagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.failure(); }

  std::unique_ptr<PtyProcess> start_console(const std::string& pager) {
    std::string failure;
    auto console = PtyProcess::start(ZEMBROVA_CLIENT_BINARY, arguments(), options(pager), &failure);
    EXPECT_TRUE(console) << failure;
    return console;
  }

  std::vector<std::string> arguments() const {
    return {"-u", "root", "-p", "pw", "-e", server_.endpoint()};
  }
  ProcessOptions options(const std::string& pager) const {
    ProcessOptions options;
    options.env = {{"HOME", home_.path().string()}, {"TERM", "dumb"}, {"ZEMBROVA_PAGER", pager}};
    options.working_directory = home_.path().string();
    return options;
  }

  StandinServer server_{kScenario};
  TempDir home_;
};

TEST_F(PagerTest, EachStatementGoesThroughThePager) {
  auto console = start_console("sed 's/^/paged: /'");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(">> ", kWait)) << console->output();
  console->type("small;\r");
  for (const char* line :
       {"paged: start executing statement: small;", "paged: | x |", "paged: | 1 |",
        "paged: total rows 1 spends: ", "paged: SystemTime", "root@zembrova [1]> "}) {
    ASSERT_TRUE(console->wait_for(line, kWait)) << line << "\n" << console->output();
  }
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(result.out.find("bye, \"root\"!"), std::string::npos) << result.out;
}

TEST_F(PagerTest, QuittingThePagerEndsOnlyThatStatementsOutput) {
  // head quits after two lines, long before the result's end.
  auto console = start_console("head -n 2");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(">> ", kWait)) << console->output();
  console->type("big;\r");
  ASSERT_TRUE(console->wait_for("start executing statement: big;", kWait)) << console->output();
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  console->type("small;\r");
  ASSERT_TRUE(console->wait_for("start executing statement: small;", kWait)) << console->output();
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.out.find("batch@99"), std::string::npos);
  // The rest of the big result was not fetched, the session went on, the history has both.
  EXPECT_LT(server_.requests("Query").size(), 50u);
  EXPECT_EQ(server_.requests("Logout").size(), 1u);
  EXPECT_EQ(home_.read_file(".zembrova.history"), "#V2\nbig;\nsmall;\n");
}

TEST_F(PagerTest, CtrlCWhilePagingEndsThePagerNotTheConsole) {
  // The pager reads nothing, so the console is blocked writing into the full pipe when the
  // terminal sends SIGINT to both. (exec: a shell waiting for a child would catch the signal
  // itself, and one arriving before the child starts would be lost.)
  auto console = start_console("echo pager-is-waiting; exec sleep 60");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(">> ", kWait)) << console->output();
  console->type("big;\r");
  ASSERT_TRUE(console->wait_for("pager-is-waiting", kWait)) << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kWait);
  EXPECT_EQ(result.signal, 0) << result.out;
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_LT(server_.requests("Query").size(), 50u);
}

TEST_F(PagerTest, PagerThatCannotStartLeavesTheOutputOnTheTerminal) {
  auto console = start_console("no-such-pager-here --flag");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(">> ", kWait)) << console->output();
  console->type("small;\r");
  for (const char* line :
       {"could not start the pager \"no-such-pager-here --flag\": command not found",
        "start executing statement: small;", "| 1 |", "total rows 1"}) {
    ASSERT_TRUE(console->wait_for(line, kWait)) << line << "\n" << console->output();
  }
  console->type("quit\r");
  EXPECT_EQ(console->wait_exit(kWait).exit_code, 0);
}

TEST_F(PagerTest, NoPagerWhenStandardOutputIsNotATerminal) {
  ProcessOptions piped = options("sed 's/^/paged: /'");
  piped.stdin_text = "small;\n";
  const ProcessResult run = run_process(ZEMBROVA_CLIENT_BINARY, arguments(), piped);
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  EXPECT_NE(run.out.find("| 1 |"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("paged: "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zembrova::testing
