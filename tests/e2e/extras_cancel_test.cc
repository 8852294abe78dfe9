// Ctrl+C with the interactive extras on: it cancels the running statement (in every run mode)
// and drops the statement being typed.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/extras_console.h"
#include "e2e/pager_console.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::kExtrasScenario;
using testing::kExtrasWait;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::queries_seen;
using testing::screen_of;
using testing::StandinServer;
using testing::wait_for_requests;

using CancelTest = ExtrasConsole;

constexpr std::string_view kOneCell = "+---+\n| x |\n+===+\n| 1 |\n+---+\n";

// The second batch of "slow;" takes 30 s: the prompt is back long before it, the statement's
// first batch stays on the screen, the session goes on, and the server is asked for nothing more.
TEST_F(CancelTest, CtrlCCancelsTheRunningStatementAndKeepsTheSession) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("slow;\r");
  // The first batch is shown and the second asked for: its call is the one in flight.
  ASSERT_TRUE(console->wait_for("batch@0 rows:1", kExtrasWait)) << console->output();
  ASSERT_TRUE(wait_for_requests(server, "Query", 2)) << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("statement cancelled", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("RETURN 1;\r");
  ASSERT_TRUE(console->wait_for("total rows 1", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(screen_of(result.out),
            "connect to db http://" + server.endpoint() +
                "\nWelcome to Zembrova\nCurrent Graph is: None\n" + std::string(kStatusPrompt) +
                "slow;\nstart executing statement: slow;\n+---+\n| x |\n+===+\n| 7 |\n+---+\n"
                "batch@0 rows:1 spends: Tms\n^Cstatement cancelled\n" +
                std::string(kStatusPrompt) + "RETURN 1;\nstart executing statement: RETURN 1;\n" +
                std::string(kOneCell) +
                "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n" +
                std::string(kStatusPrompt) + "quit\nbye, \"root\"!\n");
  EXPECT_EQ(queries_seen(server), (std::vector<std::string>{"slow;", "slow;", "RETURN 1;"}));
  const auto queries = server.requests("Query");
  // The next statement runs in the same session: no login after the first.
  EXPECT_EQ(queries[2]["request"]["session_id"], "standin-session");
  EXPECT_EQ(server.requests("Login").size(), 1u);
  EXPECT_EQ(server.requests("Logout").size(), 1u);
  EXPECT_EQ(history(), "#V2\nslow;\nRETURN 1;\n");
}

// A pager that runs is ended with the statement, even one that ignores Ctrl+C and would not end
// by itself once its input ends.
TEST_F(CancelTest, CtrlCEndsAPagerThatRuns) {
  StandinServer server(R"({"statements": [{"statement": "pages;", "batches": [)" +
                       testing::lines_batch(0, 40, 1) + ", " +
                       testing::lines_batch(40, 1, 3, 30000) + "]}]}");
  ASSERT_TRUE(server.ok()) << server.failure();
  env_["ZEMBROVA_PAGER"] = "trap '' INT; cat; exec sleep 600";
  auto console = start_console(server);
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("pages;\r");
  // The pager shows the first batch while the second is asked for.
  ASSERT_TRUE(console->wait_for("line-39", kExtrasWait)) << console->output();
  ASSERT_TRUE(wait_for_requests(server, "Query", 2)) << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("statement cancelled", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(server.requests("Query").size(), 2u);
}

// -q and -f: no further statement runs, the session is logged out, and the status is 130.
TEST_F(CancelTest, CtrlCInAnUnattendedRunEndsItWithALogout) {
  const testing::TempDir dir;
  dir.write_file("run.zql", "slow;\nRETURN 1;\n");
  const std::vector<std::vector<std::string>> modes = {{"-q", "slow; RETURN 1;"},
                                                       {"-f", (dir.path() / "run.zql").string()}};
  for (const std::vector<std::string>& mode : modes) {
    SCOPED_TRACE(mode[0]);
    StandinServer server(kExtrasScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    auto console = start_console(server, mode);
    ASSERT_TRUE(console);
    ASSERT_TRUE(console->wait_for("batch@0 rows:1", kExtrasWait)) << console->output();
    ASSERT_TRUE(wait_for_requests(server, "Query", 2)) << console->output();
    console->type("\x03");
    ProcessResult result = console->wait_exit(kExtrasWait);

    EXPECT_EQ(result.exit_code, 130) << result.out;
    EXPECT_TRUE(
        screen_of(result.out).ends_with("batch@0 rows:1 spends: Tms\n^Cstatement cancelled\n"))
        << result.out;
    EXPECT_EQ(queries_seen(server), (std::vector<std::string>{"slow", "slow"}));
    EXPECT_EQ(server.requests("Logout").size(), 1u);
  }
}

// A Ctrl+C typed just as a statement ends is taken by that statement or by the prompt after it,
// never by the statement after that: every next statement runs to its end.
TEST_F(CancelTest, CtrlCAsTheStatementEndsLeavesTheNextOneAlone) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
    console->type("RETURN 1;\r");
    // The key comes while the statement prints its end, or just after it.
    ASSERT_TRUE(console->wait_for("total rows 1", kExtrasWait)) << console->output();
    console->type("\x03");
    ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
    console->type("RETURN 2;\r");
    ASSERT_TRUE(console->wait_for("start executing statement: RETURN 2;", kExtrasWait))
        << console->output();
    ASSERT_TRUE(console->wait_for("total rows 1", kExtrasWait)) << console->output();
  }
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.out.find("statement cancelled"), std::string::npos) << result.out;
  EXPECT_EQ(queries_seen(server).size(), 2u * kRounds);
}

// A socket that takes connections and never answers: a server that has hung.
class SilentListener {
 public:
  explicit SilentListener(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    listening_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 listen(fd_, 16) == 0;
  }
  ~SilentListener() {
    for (int accepted : accepted_) close(accepted);
    close(fd_);
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  bool listening() const { return listening_; }
  // Waits for a connection and takes it (and never answers on it); false when none came in time.
  bool take_connection(std::chrono::milliseconds timeout) {
    pollfd waiting{fd_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(timeout.count())) != 1) return false;
    const int accepted = accept(fd_, nullptr, nullptr);
    if (accepted < 0) return false;
    accepted_.push_back(accepted);
    return true;
  }

 private:
  int fd_ = -1;
  std::vector<int> accepted_;
  bool listening_ = false;
};

// The server hangs after the login: the statement waits for a connection that never becomes
// ready, which Ctrl+C does not end. The console says so, and a second Ctrl+C ends it as Ctrl+C
// does without the extras.
TEST_F(CancelTest, SecondCtrlCEndsTheConsoleWhileTheCancellationIsPending) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, {"--connect-timeout", "60"});
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  server.stop(SIGKILL);
  SilentListener hung(server.port());
  ASSERT_TRUE(hung.listening());
  console->type("RETURN 1;\r");
  // The console connects once the statement waits for the server to be ready.
  ASSERT_TRUE(hung.take_connection(kExtrasWait)) << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("press Ctrl+C again to end the console", kExtrasWait))
      << console->output();
  console->type("\x03");
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.signal, SIGINT) << result.out;
}

// Ctrl+C while a statement is typed drops all its lines; nothing is sent or stored, and the
// console goes on. Ctrl+D on an empty first line still ends it.
TEST_F(CancelTest, CtrlCAtThePromptDropsTheTypedStatement) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("MATCH (n)\r");
  ASSERT_TRUE(console->wait_for("-> ", kExtrasWait)) << console->output();
  console->type("RETURN");
  ASSERT_TRUE(console->wait_for("RETURN", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_until_polling(kExtrasWait));
  console->type("\x03");
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("RETURN 2;\r");
  ASSERT_TRUE(console->wait_for("total rows 1", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_until_polling(kExtrasWait));
  console->type("\x04");
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(screen_of(result.out)
                .find(std::string(kStatusPrompt) + "MATCH (n)\n-> RETURN\n" +
                      std::string(kStatusPrompt) + "RETURN 2;\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{"RETURN 2;"});
  EXPECT_EQ(history(), "#V2\nRETURN 2;\n");
  EXPECT_EQ(server.requests("Logout").size(), 1u);
}

}  // namespace
}  // namespace zembrova
