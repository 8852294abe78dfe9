// The progress line of a statement that runs long, on a terminal's standard error, with the
// interactive extras on: it shows while the statement waits and is gone when it ends.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/extras_console.h"
#include "support/screen.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::kExtrasWait;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::StandinServer;

// "crawl;" answers 4 rows in three batches, the first two each after 1.5 s (three times the
// delay before the line shows), the last at once.
constexpr std::string_view kProgressScenario = R"({"statements": [
  {"pattern": "crawl;?", "batches": [
    {"state": 1, "delay_ms": 1500, "result": {"header": ["n"], "row": [
      {"value": [{"ValueI32": 1}]}, {"value": [{"ValueI32": 2}]}]}},
    {"state": 1, "delay_ms": 1500, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 3}]}]}},
    {"state": 3, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 4}]}]}}]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

constexpr std::string_view kWaiting = "waiting for the server";
constexpr std::string_view kCounts = "2 rows · 1 batches · ";

// The final screen, with the timings and clock readings replaced by fixed texts.
std::string final_screen(const std::string& raw) {
  static const std::regex spends("spends: [0-9]+ms");
  static const std::regex clock(R"(tv_sec: [0-9]+, tv_nsec: [0-9]+)");
  const std::string text = std::regex_replace(testing::screen_text(raw), spends, "spends: Tms");
  return std::regex_replace(text, clock, "tv_sec: S, tv_nsec: N");
}

class ProgressTest : public ExtrasConsole {
 protected:
  // Runs "crawl;" in the interactive console on a terminal after the `before` lines, waiting for
  // the progress line's two forms when `shown`; the whole terminal output.
  std::string crawl(const StandinServer& server, const std::vector<std::string>& before,
                    bool shown) {
    auto console = start_console(server);
    EXPECT_TRUE(console);
    if (!console) return "";
    for (const std::string& line : before) {
      EXPECT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
      console->type(line + "\r");
    }
    EXPECT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
    console->type("crawl;\r");
    if (shown) {
      EXPECT_TRUE(console->wait_for(kWaiting, kExtrasWait)) << console->output();
      EXPECT_TRUE(console->wait_for(kCounts, kExtrasWait)) << console->output();
    }
    EXPECT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
    console->type("quit\r");
    const ProcessResult result = console->wait_exit(kExtrasWait);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    return result.out;
  }
};

// The line shows while the server is waited for, before the first batch and between batches, and
// leaves the screen exactly as the same run without it: never a trace, never a split row.
TEST_F(ProgressTest, TheLineShowsWhileWaitingAndLeavesNoTrace) {
  StandinServer server(kProgressScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string with_line = crawl(server, {}, true);
  env_["ZEMBROVA_PROGRESS"] = "off";
  const std::string without = crawl(server, {}, false);

  EXPECT_EQ(without.find(kWaiting), std::string::npos) << without;
  EXPECT_EQ(without.find(" rows/s"), std::string::npos) << without;
  const std::string screen = final_screen(with_line);
  EXPECT_EQ(screen, final_screen(without));
  EXPECT_NE(screen.find("| 2 |\n+---+\nbatch@0 rows:2 spends: Tms\n"), std::string::npos) << screen;
}

// Results in a \o file get no progress bytes; the line still shows on the terminal.
TEST_F(ProgressTest, AnOutputFileGetsNoneOfIt) {
  StandinServer server(kProgressScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string raw = crawl(server, {"\\o out.txt"}, true);
  const std::string file = home_.read_file("out.txt");
  EXPECT_NE(file.find("| 4 |\n"), std::string::npos) << file;
  EXPECT_EQ(file.find(kWaiting), std::string::npos) << file;
  EXPECT_EQ(file.find_first_of("\r\x1b"), std::string::npos) << file;
  EXPECT_EQ(testing::screen_text(raw).find(kWaiting), std::string::npos) << raw;
}

// Standard error on a pipe gets no progress line, in the interactive console and with -q: the
// output is byte for byte that of the run without it.
TEST_F(ProgressTest, NoLineWhenStandardErrorIsNoTerminal) {
  StandinServer server(kProgressScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  env_["ZEMBROVA_OUTPUT_FORMAT"] = "csv";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-q", "crawl"}}) {
    const ProcessResult result = run_piped(server, args.empty() ? "crawl;\n" : "", args);
    EXPECT_EQ(result.exit_code, 0) << result.describe();
    EXPECT_NE(result.err.find("batch@1 rows:1"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find(kWaiting), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find_first_of("\r\x1b"), std::string::npos) << result.err;
    EXPECT_EQ(result.out.find(kWaiting), std::string::npos) << result.out;
  }
}

// With -q on a terminal the line shows too, and the final screen holds the run's lines alone.
TEST_F(ProgressTest, StatementTextRunsShowItToo) {
  StandinServer server(kProgressScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  env_["ZEMBROVA_OUTPUT_FORMAT"] = "csv";
  auto console = start_console(server, {"-q", "crawl"});
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kWaiting, kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kCounts, kExtrasWait)) << console->output();
  const ProcessResult result = console->wait_exit(kExtrasWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  const std::string screen = final_screen(result.out);
  EXPECT_EQ(screen.find(kWaiting), std::string::npos) << screen;
  EXPECT_EQ(screen.find(" rows/s"), std::string::npos) << screen;
  EXPECT_NE(screen.find("n\n1\n2\nbatch@0 rows:2 spends: Tms\n3\nbatch@1 rows:1 spends: Tms\n4\n"
                        "total rows 4 spends: Tms\n"),
            std::string::npos)
      << screen;
}

}  // namespace
}  // namespace zembrova
