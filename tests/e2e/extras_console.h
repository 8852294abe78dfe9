#pragma once
// The interactive console with its extras switched on (ZEMBROVA_INTERACTIVE_EXTRAS), on a
// pseudo-terminal or with piped input, against a stand-in server. Shared by the extras tests.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/pty.h"
#include "support/standin.h"
#include "support/temp.h"

namespace zembrova::testing {

inline constexpr auto kExtrasWait = std::chrono::seconds(10);

// The prompt of the first line of a statement with the extras on.
inline constexpr std::string_view kStatusPrompt = "root@zembrova [1]> ";

// "slow;" prints a one-cell batch, then its second batch takes 30 s; "broken;" gives a batch in
// the failed state; "nope;" fails with a gRPC status; "wide;" is a table wider than 80 columns;
// every other statement answers a one-cell table "x" = 1 at once. The ";" may be missing (-q and -f
// send statements without it).
inline constexpr std::string_view kExtrasScenario = R"({"statements": [
  {"pattern": "slow;?", "batches": [
    {"state": 1, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 7}]}]}},
    {"state": 3, "delay_ms": 30000, "result": {"header": ["x"], "row": []}}]},
  {"pattern": "broken;?", "batches": [
    {"state": 0, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 5}]}]}}]},
  {"pattern": "nope;?", "batches": [{"error": {"code": 3, "message": "no such thing"}}]},
  {"pattern": "wide;?", "batches": [
    {"state": 3, "result": {"header": ["name", "note"], "row": [{"value": [
      {"ValueStr": {"$text": "Ann"}},
      {"ValueStr": {"$text": "a note far too long to fit in a table as wide as eighty columns: shown as a record"}}]}]}}]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

// What a terminal user reads: line ends without carriage returns, without the switching of
// bracketed paste mode, and with timings and clock readings replaced by fixed texts.
inline std::string screen_of(const std::string& raw) {
  static const std::regex noise("\r|\x1b\\[\\?2004[hl]");
  static const std::regex spends("spends: [0-9]+ms");
  static const std::regex clock(R"(tv_sec: [0-9]+, tv_nsec: [0-9]+)");
  std::string text = std::regex_replace(raw, noise, "");
  text = std::regex_replace(text, spends, "spends: Tms");
  return std::regex_replace(text, clock, "tv_sec: S, tv_nsec: N");
}

inline std::vector<std::string> queries_seen(const StandinServer& server) {
  std::vector<std::string> statements;
  for (const auto& request : server.requests("Query")) {
    statements.push_back(request["request"].value("statement", ""));
  }
  return statements;
}

// Waits until the server has received `count` requests of `method`; false when the wait ends
// first.
inline bool wait_for_requests(const StandinServer& server, std::string_view method,
                              std::size_t count, std::chrono::milliseconds timeout = kExtrasWait) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (server.requests(method).size() < count) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class ExtrasConsole : public ::testing::Test {
 protected:
  // Starts the console for `server` on a terminal of type `term`, with the extras on, HOME and
  // the working directory in a fresh directory; `extra` arguments follow the login options.
  std::unique_ptr<PtyProcess> start_console(const StandinServer& server,
                                            const std::vector<std::string>& extra = {},
                                            const std::string& term = "dumb") {
    std::string failure;
    auto console = PtyProcess::start(ZEMBROVA_CLIENT_BINARY, arguments(server, extra),
                                     options(term), &failure);
    EXPECT_TRUE(console) << failure;
    return console;
  }

  ProcessResult run_piped(const StandinServer& server, std::string input,
                          const std::vector<std::string>& extra = {}) {
    ProcessOptions piped = options("dumb");
    piped.stdin_text = std::move(input);
    piped.timeout = std::chrono::seconds(30);
    return run_process(ZEMBROVA_CLIENT_BINARY, arguments(server, extra), piped);
  }

  std::string history() const { return home_.read_file(".zembrova.history"); }

  TempDir home_;
  // Changes to the console's environment beyond HOME and TERM (the switch is on unless set here).
  std::map<std::string, std::optional<std::string>> env_;
  // Signals the console on a terminal starts with ignored.
  std::vector<int> ignored_signals_;

 private:
  static std::vector<std::string> arguments(const StandinServer& server,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> all = {"-u", "root", "-p", "pw", "-e", server.endpoint()};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
  ProcessOptions options(const std::string& term) const {
    ProcessOptions options;
    options.env = env_;
    options.env["HOME"] = home_.path().string();
    options.env["TERM"] = term;
    options.env.try_emplace("ZEMBROVA_INTERACTIVE_EXTRAS", "on");
    options.working_directory = home_.path().string();
    options.ignored_signals = ignored_signals_;
    return options;
  }
};

}  // namespace zembrova::testing
