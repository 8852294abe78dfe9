// The pager of the interactive console, on a pseudo-terminal: an output taller than the terminal
// goes through it, a shorter one straight to the terminal, quitting it early ends only that
// output, and a pager that cannot start is skipped.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "e2e/pager_console.h"

namespace zembrova::testing {
namespace {

using PagerTest = PagerConsoleTest;

TEST_F(PagerTest, OutputTallerThanTheTerminalGoesThroughThePager) {
  auto console = start_console("sed 's/^/paged: /'");
  ASSERT_TRUE(console);
  console->type("tall;\r");
  for (const char* line :
       {"paged: start executing statement: tall;", "paged: | line-0 ", "paged: batch@0 rows:40",
        "paged: | line-41 ", "paged: total rows 42 spends: ", "paged: SystemTime",
        "root@zembrova [1]> "}) {
    ASSERT_TRUE(console->wait_for(line, kPagerWait)) << line << "\n" << console->output();
  }
  // The prompt is the last thing written: what follows belongs to the next statement.
  const std::size_t short_output_start = console->output().size();
  console->type("small;\r");
  for (const char* line : {"start executing statement: small;", "| 1 |",
                           "total rows 1 spends: ", "SystemTime", "root@zembrova [1]> "}) {
    ASSERT_TRUE(console->wait_for(line, kPagerWait)) << line << "\n" << console->output();
  }
  EXPECT_EQ(console->output().find("paged: ", short_output_start), std::string::npos)
      << console->output();
  quit(*console);
}

// The pager shows what it is given on the terminal, so server texts reach it in visible form.
TEST_F(PagerTest, ServerTextsThroughThePagerShowTheirControlCharacters) {
  auto console = start_console("sed 's/^/paged: /'");
  ASSERT_TRUE(console);
  console->type("hostile;\r");
  for (const char* line :
       {"paged: | red\\x1B[31m |", "paged: total rows 40", "root@zembrova [1]> "}) {
    ASSERT_TRUE(console->wait_for(line, kPagerWait)) << line << "\n" << console->output();
  }
  EXPECT_EQ(console->output().find("\x1b[31m"), std::string::npos) << console->output();
  quit(*console);
}

TEST_F(PagerTest, ShortOutputAndErrorsAreNotPaged) {
  // With the user's LESS lacking F, less waits for a key at the end of what it shows; the
  // terminal gets these outputs directly, so no key is needed.
  auto console = start_console("less", {{"LESS", "-X"}});
  ASSERT_TRUE(console);
  const struct {
    const char* statement;
    const char* shown;
  } cases[] = {{"small;\r", "| 1 |"}, {"nosuch;\r", "error: unknown statement: nosuch;"}};
  for (const auto& c : cases) {
    console->type(c.statement);
    ASSERT_TRUE(console->wait_for(c.shown, kPagerWait)) << c.shown << "\n" << console->output();
    ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
  }
  quit(*console);
}

TEST_F(PagerTest, PagerGetsLessOptionsUnlessTheUserSetsThem) {
  const struct {
    std::optional<std::string> less;
    const char* shown;
  } cases[] = {{std::nullopt, "less options: [FRX]"}, {"-S", "less options: [-S]"}};
  for (const auto& c : cases) {
    auto console =
        start_console("echo \"less options: [$LESS]\"; cat >/dev/null", {{"LESS", c.less}});
    ASSERT_TRUE(console);
    console->type("tall;\r");
    ASSERT_TRUE(console->wait_for(c.shown, kPagerWait)) << c.shown << "\n" << console->output();
    ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
    quit(*console);
  }
}

TEST_F(PagerTest, CommandsTheShellRunsItselfAreStarted) {
  for (const char* pager : {"exec less", "command less"}) {
    auto console = start_console(pager);
    ASSERT_TRUE(console);
    console->type("tall;\r");
    ASSERT_TRUE(console->wait_for("line-5", kPagerWait)) << pager << "\n" << console->output();
    console->type("q");
    ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
    EXPECT_EQ(console->output().find("could not start the pager"), std::string::npos)
        << pager << "\n"
        << console->output();
    quit(*console);
  }
}

TEST_F(PagerTest, QuittingThePagerEndsOnlyThatStatementsOutput) {
  // head quits after two lines, long before the result's end.
  auto console = start_console("head -n 2");
  ASSERT_TRUE(console);
  console->type("big;\r");
  ASSERT_TRUE(console->wait_for("start executing statement: big;", kPagerWait))
      << console->output();
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
  console->type("small;\r");
  ASSERT_TRUE(console->wait_for("start executing statement: small;", kPagerWait))
      << console->output();
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kPagerWait);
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
  console->type("big;\r");
  ASSERT_TRUE(console->wait_for("pager-is-waiting", kPagerWait)) << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kPagerWait)) << console->output();
  quit(*console);
  EXPECT_LT(server_.requests("Query").size(), 50u);
}

TEST_F(PagerTest, PagerThatCannotStartLeavesTheOutputOnTheTerminal) {
  auto console = start_console("no-such-pager-here --flag");
  ASSERT_TRUE(console);
  console->type("tall;\r");
  for (const char* line :
       {"could not start the pager \"no-such-pager-here --flag\": command not found",
        "start executing statement: tall;", "| line-0 ", "| line-41 ", "total rows 42"}) {
    ASSERT_TRUE(console->wait_for(line, kPagerWait)) << line << "\n" << console->output();
  }
  quit(*console);
}

TEST_F(PagerTest, NoPagerWhenStandardOutputIsNotATerminal) {
  ProcessOptions piped = options("sed 's/^/paged: /'");
  piped.stdin_text = "tall;\n";
  const ProcessResult run = run_process(ZEMBROVA_CLIENT_BINARY, arguments(), piped);
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  EXPECT_NE(run.out.find("| line-41 "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("paged: "), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zembrova::testing
