#include "client/execute.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <regex>
#include <string>

#include "client/session.h"
#include "support/standin.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using testing::StandinServer;

// Everything `action` writes to standard output.
std::string captured_stdout(const std::function<void()>& action) {
  const testing::TempDir dir;
  const std::string path = (dir.path() / "stdout").string();
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  std::FILE* file = std::fopen(path.c_str(), "w");
  dup2(fileno(file), STDOUT_FILENO);
  action();
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(file);
  return dir.read_file("stdout");
}

std::string masked(const std::string& output) {
  return std::regex_replace(
      std::regex_replace(output, std::regex(R"(spends: \d+ms)"), "spends: Nms"),
      std::regex(R"(tv_sec: \d+, tv_nsec: \d+)"), "tv_sec: S, tv_nsec: NS");
}

// A session of user "root" on the server, its login lines kept off the test's output.
Result<Session> logged_in(const StandinServer& server) {
  ClientConfig config;
  config.user = "root";
  config.endpoint = server.endpoint();
  Result<Session> session;
  captured_stdout([&] { session = login_with_config(config, {stdout, stderr}); });
  return session;
}

// No echo line leaves everything else in place, the failure line included.
TEST(ExecuteQueryTest, NoEchoLeavesOutOnlyTheEchoLine) {
  const StandinServer server(R"({"statements": [
    {"statement": "ok", "batches": [
      {"state": 1, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 1}]}]}},
      {"state": 3, "result": {"header": ["n"]}}]},
    {"statement": "bad", "batches": [{"error": {"code": 9, "message": "no"}}]}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const Result<Session> session = logged_in(server);
  ASSERT_TRUE(session) << session.error().debug();

  const std::string batches =
      "+---+\n| n |\n+===+\n| 1 |\n+---+\nbatch@0 rows:1 spends: Nms\n"
      "+---+\n| n |\n+===+\n+---+\ntotal rows 1 spends: Nms\n"
      "SystemTime { tv_sec: S, tv_nsec: NS }\n\n";
  struct Case {
    std::string statement;
    bool no_echo;
    std::string out;
    bool succeeds;
  };
  const Case cases[] = {
      {"ok", false, "start executing statement: ok\n" + batches, true},
      {"ok", true, batches, true},
      {"bad", false, "start executing statement: bad\nerror: no\n", false},
      {"bad", true, "error: no\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement + (c.no_echo ? " without echo" : " with echo"));
    RunOutcome outcome = RunOutcome::finished();
    const std::string out = captured_stdout([&] {
      outcome = execute_query({.target = target_of(*session),
                               .statement = c.statement,
                               .no_echo = c.no_echo,
                               .streams = {.rows = stdout, .lines = stdout}});
    });
    EXPECT_EQ(masked(out), c.out);
    EXPECT_EQ(outcome.is_finished(), c.succeeds);
  }
}

// Each way a statement ends is an outcome of its own: a failure carries the server's error, and
// only output that cannot be written is an output failure (the server's text "write error: "
// makes none); a statement cancelled before it starts prints its line and sends nothing.
TEST(ExecuteQueryTest, EachEndingIsAnOutcomeOfItsOwn) {
  const StandinServer server(R"({"statements": [
    {"statement": "ok", "batches": [
      {"state": 3, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 1}]}]}}]},
    {"statement": "bad", "batches": [{"error": {"code": 2, "message": "write error: no"}}]},
    {"statement": "unfinished", "batches": [{"state": 0, "result": {"header": ["n"]}}]}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const Result<Session> session = logged_in(server);
  ASSERT_TRUE(session) << session.error().debug();
  const testing::TempDir dir;
  const std::string file = (dir.path() / "out").string();
  const std::string notices = (dir.path() / "notices").string();

  const RunOutcome server_failure = RunOutcome::failed(
      ErrorCode(ErrorKind::GrpcStatusError, "Code = 2, message = write error: no"));
  const RunOutcome unfinished =
      RunOutcome::failed(ErrorCode(ErrorKind::ResultUnavailable, "Failed to fetch query result"));
  struct Case {
    std::string statement;
    std::string rows;  // the path the rows are written to
    bool cancelled;
    RunOutcome outcome;
    std::string notices;  // what standard error's stream got
  };
  const Case cases[] = {
      {"ok", file, false, RunOutcome::finished(), ""},
      {"ok", "/dev/full", false, RunOutcome::output_failed("No space left on device"), ""},
      {"bad", "/dev/full", false, server_failure, ""},
      {"bad", file, false, server_failure, ""},
      {"unfinished", file, false, unfinished, ""},
      {"ok", file, true, RunOutcome::cancelled(), "statement cancelled\n"},
  };
  std::size_t sent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement + " to " + c.rows + (c.cancelled ? ", cancelled" : ""));
    std::FILE* const rows = std::fopen(c.rows.c_str(), "w");
    std::FILE* const lines = std::fopen(file.c_str(), "a");
    std::FILE* const notice = std::fopen(notices.c_str(), "w");
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(notice, nullptr);
    const std::atomic<bool> cancelled = c.cancelled;
    StatementExtras extras;
    extras.cancelled = &cancelled;
    const RunOutcome outcome =
        execute_query({.target = target_of(*session),
                       .statement = c.statement,
                       .no_echo = true,
                       .streams = {.rows = rows, .lines = lines, .notices = notice},
                       .extras = extras});
    std::fclose(rows);
    std::fclose(lines);
    std::fclose(notice);
    EXPECT_EQ(outcome, c.outcome) << static_cast<int>(outcome.kind());
    EXPECT_EQ(dir.read_file("notices"), c.notices);
    if (!c.cancelled) ++sent;
    EXPECT_EQ(server.requests("Query").size(), sent);
  }
}

}  // namespace
}  // namespace zembrova
