#pragma once
// The interactive console with a pager, on a 24-row pseudo-terminal, against a stand-in server
// whose statements are shorter or taller than that terminal. Shared by the pager tests.

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/pty.h"
#include "support/standin.h"
#include "support/temp.h"

namespace zembrova::testing {

inline constexpr auto kPagerWait = std::chrono::seconds(20);

// Changes to the console's environment: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A protocol batch of one column "x" holding "line-<first>" ... "line-<first + count - 1>".
inline std::string lines_batch(int first, int count, int state, int delay_ms = 0) {
  std::string rows;
  for (int i = first; i < first + count; ++i) {
    if (!rows.empty()) rows += ", ";
    rows += R"({"value": [{"ValueStr": {"$text": "line-)" + std::to_string(i) + R"("}}]})";
  }
  std::string batch = R"({"state": )" + std::to_string(state) +
                      R"(, "result": {"header": ["x"], "row": [)" + rows + "]}";
  if (delay_ms > 0) batch += R"(, "delay_ms": )" + std::to_string(delay_ms);
  return batch + "}";
}

// One protocol batch of 40 rows, each cell "red" with a terminal's colour sequence after it.
inline std::string hostile_batch() {
  std::string rows;
  for (int i = 0; i < 40; ++i) {
    if (!rows.empty()) rows += ", ";
    rows += R"({"value": [{"ValueStr": {"$text": "red\u001b[31m"}}]})";
  }
  return R"({"state": 3, "result": {"header": ["x"], "row": [)" + rows + "]}}";
}

// "hostile;" is 40 rows whose cells colour the screen red.
// "small;" is a one-cell table. "tall;" (40 + 1 + 1 rows) and "slow;" (40 rows, then a batch
// that takes a minute) are taller than the terminal from their first batch on; the first screen
// of their output shows "line-5".
inline std::string pager_scenario() {
  return R"({"statements": [
    {"statement": "small;", "batches": [
      {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]},
    {"statement": "hostile;", "batches": [)" +
         hostile_batch() + R"(]},
    {"statement": "tall;", "batches": [)" +
         lines_batch(0, 40, 1) + ", " + lines_batch(40, 1, 1) + ", " + lines_batch(41, 1, 3) +
         R"(]},
    {"statement": "slow;", "batches": [)" +
         lines_batch(0, 40, 1) + ", " + lines_batch(40, 1, 3, 60000) + R"(]},
    {"statement": "big;", "generate": {"rows": 100000, "batch": 1000, "columns": 5,
                                        "form": "protobuf"}}]})";
}

class PagerConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.failure(); }

  // The console with ZEMBROVA_PAGER=pager, and the environment changed by `env` besides. LESS is
  // unset unless `env` sets it.
  std::unique_ptr<PtyProcess> start_console(const std::string& pager, const EnvChanges& env = {}) {
    std::string failure;
    auto console =
        PtyProcess::start(ZEMBROVA_CLIENT_BINARY, arguments(), options(pager, env), &failure);
    EXPECT_TRUE(console) << failure;
    if (console) {
      EXPECT_TRUE(console->wait_for(">> ", kPagerWait)) << console->output();
    }
    return console;
  }

  std::vector<std::string> arguments() const {
    return {"-u", "root", "-p", "pw", "-e", server_.endpoint()};
  }
  ProcessOptions options(const std::string& pager, const EnvChanges& env = {}) const {
    ProcessOptions options;
    options.env = {{"HOME", home_.path().string()},
                   {"TERM", "xterm"},
                   {"LESS", std::nullopt},
                   {"ZEMBROVA_PAGER", pager}};
    for (const auto& [name, value] : env) options.env[name] = value;
    options.working_directory = home_.path().string();
    return options;
  }

  // Waits until the server has answered `count` Query calls.
  bool wait_for_answers(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + kPagerWait;
    while (server_.requests("Query").size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Types `quit` and expects the console to end normally.
  static void quit(PtyProcess& console) {
    console.type("quit\r");
    const ProcessResult result = console.wait_exit(kPagerWait);
    EXPECT_EQ(result.signal, 0) << result.out;
    EXPECT_EQ(result.exit_code, 0) << result.out;
  }

  StandinServer server_{pager_scenario()};
  TempDir home_;
};

}  // namespace zembrova::testing
