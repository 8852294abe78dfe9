#pragma once
// The interactive console end to end: what its tests share. The console runs against the stand-in
// server, typed at on a pseudo-terminal or fed through a pipe.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/pty.h"
#include "support/standin.h"
#include "support/temp.h"

namespace zembrova::interactive_testing {

using namespace std::chrono_literals;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::PtyProcess;
using testing::StandinServer;
using testing::TempDir;

inline constexpr auto kWait = 10s;

// Every statement succeeds with a one-cell table.
inline constexpr std::string_view kAnswerAll =
    R"({"statements": [{"pattern": "[\\s\\S]*", "batches": [
  {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

inline constexpr std::string_view kTable = "+---+\n| x |\n+===+\n| 1 |\n+---+\n";

inline std::string login_lines(const StandinServer& server) {
  return "connect to db http://" + server.endpoint() +
         "\nWelcome to Zembrova\nCurrent Graph is: None\n";
}

// The output with timings and clock readings replaced by fixed texts.
inline std::string without_timings(const std::string& text) {
  static const std::regex spends("spends: [0-9]+ms");
  static const std::regex clock(R"(tv_sec: [0-9]+, tv_nsec: [0-9]+)");
  return std::regex_replace(std::regex_replace(text, spends, "spends: Tms"), clock,
                            "tv_sec: S, tv_nsec: N");
}

// The result block of one successful statement.
inline std::string result_block(std::string_view echo) {
  std::string block;
  if (!echo.empty()) block = "start executing statement: " + std::string(echo) + "\n";
  return block + std::string(kTable) +
         "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n";
}

// What a terminal user reads: line ends without carriage returns, and without the switching of
// bracketed paste mode around each read.
inline std::string screen_text(const std::string& raw) {
  static const std::regex noise("\r|\x1b\\[\\?2004[hl]");
  return without_timings(std::regex_replace(raw, noise, ""));
}

inline std::vector<std::string> statements_sent(const StandinServer& server) {
  std::vector<std::string> statements;
  for (const auto& request : server.requests("Query")) {
    statements.push_back(request["request"].value("statement", ""));
  }
  return statements;
}

class InteractiveTest : public ::testing::Test {
 protected:
  // Starts the console for `server` on a terminal of type `term`, with HOME and the working
  // directory in a fresh directory (so no configuration file is found).
  // `extra` arguments follow the login options.
  std::unique_ptr<PtyProcess> start_console(const StandinServer& server,
                                            const std::string& term = "dumb",
                                            const std::vector<std::string>& extra = {}) {
    std::string failure;
    auto console = PtyProcess::start(ZEMBROVA_CLIENT_BINARY, arguments(server, extra),
                                     options(term), &failure);
    EXPECT_TRUE(console) << failure;
    return console;
  }

  ProcessResult run_piped(const StandinServer& server, std::string input) {
    ProcessOptions piped = options("dumb");
    piped.stdin_text = std::move(input);
    piped.timeout = 30s;
    return testing::run_process(ZEMBROVA_CLIENT_BINARY, arguments(server), piped);
  }

  std::string history() const { return home_.read_file(".zembrova.history"); }

  TempDir home_;

 private:
  static std::vector<std::string> arguments(const StandinServer& server,
                                            const std::vector<std::string>& extra = {}) {
    std::vector<std::string> all = {"-u", "root", "-p", "pw", "-e", server.endpoint()};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
  ProcessOptions options(const std::string& term) const {
    ProcessOptions options;
    options.env = {{"HOME", home_.path().string()}, {"TERM", term}};
    options.working_directory = home_.path().string();
    return options;
  }
};

// Types each line once the editor prompt for it is shown.
inline void type_lines(PtyProcess& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    ASSERT_TRUE(console.wait_for(">> ", kWait)) << console.output();
    console.type(line + "\r");
  }
}

}  // namespace zembrova::interactive_testing
