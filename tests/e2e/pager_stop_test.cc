// A pager that ends while its statement is still fetching: the statement ends with it, the
// statement's standard error waits until the pager has gone, and the terminal gets its modes back
// however the pager ended.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <ostream>
#include <string>

#include "e2e/pager_console.h"

namespace zembrova::testing {
namespace {

struct StopCase {
  const char* name;
  const char* pager;
  const char* shown;  // once the pager shows this, it has the first screen
  const char* keys;   // the keys that end the pager
};

void PrintTo(const StopCase& stop_case, std::ostream* out) { *out << stop_case.name; }

class PagerStopTest : public PagerConsoleTest, public ::testing::WithParamInterface<StopCase> {};

// "slow;" waits a minute for its second batch: the prompt must come back long before.
TEST_P(PagerStopTest, EndingThePagerEndsTheStatementAtOnce) {
  auto console = start_console(GetParam().pager);
  ASSERT_TRUE(console);
  console->type("slow;\r");
  ASSERT_TRUE(console->wait_for(GetParam().shown, kPagerWait)) << console->output();
  console->type(GetParam().keys);
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
  // The session goes on.
  console->type("small;\r");
  ASSERT_TRUE(console->wait_for("| 1 |", kPagerWait)) << console->output();
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
  quit(*console);
  // Nothing reports the cancelled call.
  EXPECT_EQ(console->output().find("error: "), std::string::npos) << console->output();
  EXPECT_EQ(home_.read_file(".zembrova.history"), "#V2\nslow;\nsmall;\n");
}

INSTANTIATE_TEST_SUITE_P(
    Pagers, PagerStopTest,
    ::testing::Values(StopCase{"QuitLess", "less", "line-5", "q"},
                      // exec: Ctrl+C reaches sleep itself, not a shell waiting for it.
                      StopCase{"CtrlCEndsThePager", "echo pager-is-waiting; exec sleep 120",
                               "pager-is-waiting", "\x03"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

class PagerStandardErrorTest : public PagerConsoleTest,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(PagerStandardErrorTest, LinesWaitUntilThePagerHasEnded) {
  auto console = start_console("less; echo pager-ended", {{"ZEMBROVA_OUTPUT_FORMAT", GetParam()}});
  ASSERT_TRUE(console);
  console->type("tall;\r");
  // The echo line comes before the output grew taller than the terminal: it shows above the
  // pager.
  ASSERT_TRUE(console->wait_for("start executing statement: tall;", kPagerWait))
      << console->output();
  ASSERT_TRUE(console->wait_for("line-5", kPagerWait)) << console->output();
  // The third batch was asked for once the second arrived, after the first batch's line was
  // written: that line is on its way before the pager is quit. (Whether the statement gets to
  // its later lines before it is stopped is left open.)
  ASSERT_TRUE(wait_for_answers(3));
  console->type("q");
  for (const char* line : {"pager-ended", "batch@0 rows:40", "root@zembrova [1]> "}) {
    ASSERT_TRUE(console->wait_for(line, kPagerWait)) << line << "\n" << console->output();
  }
  quit(*console);
}

INSTANTIATE_TEST_SUITE_P(DataOnlyFormats, PagerStandardErrorTest,
                         ::testing::Values("csv", "tsv", "jsonl"));

using PagerTerminalTest = PagerConsoleTest;

TEST_F(PagerTerminalTest, ModesComeBackAfterAKilledPager) {
  auto console = start_console("echo $$ > pager.pid; exec less");
  ASSERT_TRUE(console);
  console->type("slow;\r");
  ASSERT_TRUE(console->wait_for("line-5", kPagerWait)) << console->output();
  // less has taken the terminal's echo away; killed, it cannot give it back.
  const pid_t pager = std::stoi(home_.read_file("pager.pid"));
  ASSERT_EQ(::kill(pager, SIGKILL), 0);
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
  quit(*console);
  const termios modes = console->modes();
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
}

}  // namespace
}  // namespace zembrova::testing
