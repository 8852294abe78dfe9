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
// "nope;" fails; every other statement answers one row at once.
constexpr std::string_view kFeedbackScenario = R"({"statements": [
  {"pattern": "paced;?", "batches": [
    {"state": 1, "delay_ms": 300, "result": {"header": ["n"], "row": [
      {"value": [{"ValueI32": 1}]}, {"value": [{"ValueI32": 2}]}]}},
    {"state": 1, "delay_ms": 200, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 3}]}]}},
    {"state": 3, "delay_ms": 200, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 4}]}]}}]},
  {"pattern": "nope;?", "batches": [{"error": {"code": 3, "message": "no such thing"}}]},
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

}  // namespace
}  // namespace zembrova
