// Feedback on statements with the interactive extras on: \timing, \repeat and \watch.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::ProcessResult;
using testing::queries_seen;
using testing::StandinServer;

// "paced;" answers 4 rows in three batches, the first after 300 ms, the others after 200 ms each;
// "nope;" fails; "stall;" answers one row at once twice, then takes 30 s; every other statement
// answers one row at once.
constexpr std::string_view kFeedbackScenario = R"({"statements": [
  {"pattern": "paced;?", "batches": [
    {"state": 1, "delay_ms": 300, "result": {"header": ["n"], "row": [
      {"value": [{"ValueI32": 1}]}, {"value": [{"ValueI32": 2}]}]}},
    {"state": 1, "delay_ms": 200, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 3}]}]}},
    {"state": 3, "delay_ms": 200, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 4}]}]}}]},
  {"pattern": "nope;?", "batches": [{"error": {"code": 3, "message": "no such thing"}}]},
  {"pattern": "stall;?", "executions": [
    [{"state": 3, "result": {"header": ["s"], "row": [{"value": [{"ValueI32": 1}]}]}}],
    [{"state": 3, "result": {"header": ["s"], "row": [{"value": [{"ValueI32": 2}]}]}}],
    [{"state": 3, "delay_ms": 30000, "result": {"header": ["s"], "row": []}}]]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

// "1,203.4" as 1203.4.
double millis(std::string text) {
  std::erase(text, ',');
  return std::stod(text);
}

struct TimingLine {
  double total = 0;
  std::optional<double> first;
  std::string rows;
};

// The \timing lines in `err`, in order; the other lines are left out.
std::vector<TimingLine> timing_lines(const std::string& err) {
  static const std::regex line(
      R"(Time: ([0-9,]+\.[0-9]) ms(?: \(first batch ([0-9,]+\.[0-9]) ms\))?, ([0-9,]+) rows\n)");
  std::vector<TimingLine> lines;
  for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it) {
    TimingLine found{.total = millis((*it)[1]), .first = std::nullopt, .rows = (*it)[3]};
    if ((*it)[2].matched) found.first = millis((*it)[2]);
    lines.push_back(found);
  }
  return lines;
}

using FeedbackTest = ExtrasConsole;

// \timing follows each statement with its time on standard error: at least the server's delays,
// the first batch's at least the first delay. A failed statement has no first batch; \timing
// without an argument switches; the timing setting gives the start.
TEST_F(FeedbackTest, TimingFollowsEachStatementWithItsTimes) {
  StandinServer server(kFeedbackScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  env_["ZEMBROVA_TIMING"] = "on";
  const ProcessResult result =
      run_piped(server, "paced;\nnope;\n\\timing\nRETURN 1;\n\\timing maybe\n\\timing on\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  const std::vector<TimingLine> lines = timing_lines(result.err);
  ASSERT_EQ(lines.size(), 2u) << result.err;
  EXPECT_GE(lines[0].total, 700.0) << result.err;
  ASSERT_TRUE(lines[0].first) << result.err;
  EXPECT_GE(*lines[0].first, 300.0) << result.err;
  EXPECT_LT(*lines[0].first, lines[0].total) << result.err;
  EXPECT_EQ(lines[0].rows, "4");
  EXPECT_FALSE(lines[1].first) << result.err;
  EXPECT_EQ(lines[1].rows, "0");
  // The lines go to standard error only, after the statement's own lines.
  EXPECT_EQ(result.out.find("Time: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("timing is off\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("timing is on\n"), std::string::npos) << result.out;
  EXPECT_NE(result.err.find("\\timing: expects on or off, not \"maybe\"\n"), std::string::npos)
      << result.err;
}

// Without the switch, \timing is a statement like any other and the setting changes nothing.
TEST_F(FeedbackTest, TimingNeedsTheExtras) {
  StandinServer server(kFeedbackScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  env_["ZEMBROVA_TIMING"] = "on";
  env_["ZEMBROVA_INTERACTIVE_EXTRAS"] = "off";
  const ProcessResult result = run_piped(server, "RETURN 1;\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.err, "");
}

// The "N runs: ..." lines of `out`.
std::vector<std::string> repeat_lines(const std::string& out) {
  static const std::regex line(
      R"((?:[0-9,]+ runs?: min [0-9,.]+ ms, median [0-9,.]+ ms, p95 [0-9,.]+ ms, max [0-9,.]+ ms; )"
      R"(([0-9,]+(?: to [0-9,]+)?) rows per run|no run finished)\n)");
  std::vector<std::string> lines;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    lines.push_back(it->str());
  }
  return lines;
}

// \repeat runs the statement, or else the last one, N times, shows the first run's result once
// and one line of figures; a failing run ends the runs, and bad use runs nothing.
TEST_F(FeedbackTest, RepeatShowsTheFirstResultAndTheFiguresOfAllRuns) {
  StandinServer server(kFeedbackScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result =
      run_piped(server,
                "\\repeat 2\n\\repeat 5 RETURN 1;\nRETURN 2;\n\\repeat 3\n\\repeat 3 nope;\n"
                "\\repeat 0 RETURN 3;\n\\repeat x\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(
      queries_seen(server),
      (std::vector<std::string>{"RETURN 1;", "RETURN 1;", "RETURN 1;", "RETURN 1;", "RETURN 1;",
                                "RETURN 2;", "RETURN 2;", "RETURN 2;", "RETURN 2;", "nope;"}));
  const std::string out = testing::screen_of(result.out);
  // Only the first run of each \\repeat shows its result: RETURN 2 is shown by its own run and
  // by the first run of the \\repeat after it.
  const auto shown = [&out](std::string_view statement) {
    const std::string echo = "start executing statement: " + std::string(statement) + "\n";
    std::size_t count = 0;
    for (std::size_t at = out.find(echo); at != std::string::npos; at = out.find(echo, at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(shown("RETURN 1;"), 1u) << out;
  EXPECT_EQ(shown("RETURN 2;"), 2u) << out;
  EXPECT_EQ(shown("nope;"), 1u) << out;
  ASSERT_EQ(repeat_lines(out).size(), 3u) << out;
  EXPECT_TRUE(repeat_lines(out)[0].starts_with("5 runs: ")) << out;
  EXPECT_TRUE(repeat_lines(out)[0].ends_with("; 1 rows per run\n")) << out;
  EXPECT_TRUE(repeat_lines(out)[1].starts_with("3 runs: ")) << out;
  EXPECT_EQ(repeat_lines(out)[2], "no run finished\n") << out;
  EXPECT_NE(out.find("error: no such thing\n"), std::string::npos) << out;
  EXPECT_EQ(result.err,
            "\\repeat: no statement has been run yet\n"
            "\\repeat: expects a number of runs from 1 to 1000000, not \"0\"\n"
            "\\repeat: expects a number of runs from 1 to 1000000, not \"x\"\n");
}

// Ctrl+C during \repeat cancels the run in flight and shows the figures of the runs before it;
// the session goes on.
TEST_F(FeedbackTest, CtrlCEndsARepeatWithTheFiguresSoFar) {
  StandinServer server(kFeedbackScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(testing::kStatusPrompt, testing::kExtrasWait)) << console->output();
  console->type("\\repeat 5 stall;\r");
  ASSERT_TRUE(testing::wait_for_requests(server, "Query", 3)) << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("statement cancelled", testing::kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for("rows per run", testing::kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(testing::kStatusPrompt, testing::kExtrasWait)) << console->output();
  console->type("RETURN 1;\r");
  ASSERT_TRUE(console->wait_for("total rows 1", testing::kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(testing::kStatusPrompt, testing::kExtrasWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(testing::kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  const std::vector<std::string> lines = repeat_lines(testing::screen_of(result.out));
  ASSERT_EQ(lines.size(), 1u) << result.out;
  EXPECT_TRUE(lines[0].starts_with("2 runs: ")) << result.out;
  EXPECT_EQ(server.requests("Login").size(), 1u);
}

// The \\watch header lines of `out`, each with its statement.
std::vector<std::string> watch_headers(const std::string& out) {
  static const std::regex header(
      R"([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \(every ([0-9.]+) s\): (.*)\n)");
  std::vector<std::string> lines;
  for (std::sregex_iterator it(out.begin(), out.end(), header), end; it != end; ++it) {
    lines.push_back((*it)[1].str() + " " + (*it)[2].str());
  }
  return lines;
}

// \watch runs the last statement again and again, each run after its header, until its count; a
// failing run ends it; bad use runs nothing.
TEST_F(FeedbackTest, WatchRunsTheLastStatementUntilItsCount) {
  StandinServer server(kFeedbackScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result = run_piped(
      server,
      "\\watch\nRETURN 1;\n\\watch 0.2 count=3\n\\watch 0.05\n\\watch count=0\n\\watch 1 2\n"
      "nope;\n\\watch 0.1 count=5\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(queries_seen(server), (std::vector<std::string>{"RETURN 1;", "RETURN 1;", "RETURN 1;",
                                                            "RETURN 1;", "nope;", "nope;"}));
  const std::string out = testing::screen_of(result.out);
  EXPECT_EQ(watch_headers(out), (std::vector<std::string>{"0.2 RETURN 1;", "0.2 RETURN 1;",
                                                          "0.2 RETURN 1;", "0.1 nope;"}))
      << out;
  // Each header is followed by its run.
  EXPECT_NE(out.find("): RETURN 1;\nstart executing statement: RETURN 1;\n"), std::string::npos)
      << out;
  const std::string wrong =
      "\\watch: expects [SECONDS] [count=N], SECONDS from 0.1 to 86400, N "
      "from 1 to 1000000; not ";
  EXPECT_EQ(result.err, "\\watch: no statement has been run yet\n" + wrong + "\"0.05\"\n" + wrong +
                            "\"count=0\"\n" + wrong + "\"2\"\n");
}

// Ctrl+C during a \\watch stops the watching, whether a run is in flight or the console waits
// between runs; the session goes on.
TEST_F(FeedbackTest, CtrlCStopsAWatchAndKeepsTheSession) {
  StandinServer server(kFeedbackScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  const auto prompt = [&console] {
    return console->wait_for(testing::kStatusPrompt, testing::kExtrasWait);
  };
  ASSERT_TRUE(prompt()) << console->output();
  // The third run of "stall;" is the one in flight.
  console->type("stall;\r");
  ASSERT_TRUE(prompt()) << console->output();
  console->type("\\watch 0.1\r");
  ASSERT_TRUE(testing::wait_for_requests(server, "Query", 3)) << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("statement cancelled", testing::kExtrasWait)) << console->output();
  ASSERT_TRUE(prompt()) << console->output();
  // Between runs: 1000 s would outlast the test.
  console->type("RETURN 1;\r");
  ASSERT_TRUE(prompt()) << console->output();
  console->type("\\watch 1000\r");
  ASSERT_TRUE(console->wait_for("total rows 1", testing::kExtrasWait)) << console->output();
  // Whether the Ctrl+C comes as the run ends or during the wait, the watching stops.
  console->type("\x03");
  ASSERT_TRUE(prompt()) << console->output();
  console->type("RETURN 2;\r");
  ASSERT_TRUE(console->wait_for("total rows 1", testing::kExtrasWait)) << console->output();
  ASSERT_TRUE(prompt()) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(testing::kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server),
            (std::vector<std::string>{"stall;", "stall;", "stall;", "RETURN 1;", "RETURN 1;",
                                      "RETURN 2;"}));
  EXPECT_EQ(server.requests("Login").size(), 1u);
}

}  // namespace
}  // namespace zembrova
