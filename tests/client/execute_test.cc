#include "client/execute.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  // Text already waiting in the buffer would otherwise be written to the capture file.
  std::fflush(stdout);
  // Keeps the real output reachable, since dup2 below replaces the descriptor.
  const int saved = dup(STDOUT_FILENO);
  std::FILE* file = std::fopen(path.c_str(), "w");
  dup2(fileno(file), STDOUT_FILENO);
  action();
  // Must happen before the descriptor is restored, or buffered output of the action would go to
  // the real output and be missing from the result.
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::fclose(file);
  return dir.read_file("stdout");
}

// Replaces only the digits that vary between runs: "spends: 12ms" becomes "spends: Nms". The rest
// of the text is still compared exactly.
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
  // The session is assigned through the reference capture, because captured_stdout returns only
  // the text.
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

  // The second batch has a header but no rows and still prints an empty table. The total of 1
  // counts the row of the first batch.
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
    Status status;
    const std::string out = captured_stdout([&] {
      // Rows and lines share one stream, so the comparison also covers the order in which they
      // appear.
      status = execute_query(*session->stub, session->graph_id, session->session_id, c.statement,
                             session->batch_size, c.no_echo, format::Format::kTable,
                             {.rows = stdout, .lines = stdout});
    });
    EXPECT_EQ(masked(out), c.out);
    EXPECT_EQ(status.has_value(), c.succeeds);
  }
}

// Output that cannot be written ends the statement with a failure marked as a write failure, which
// the console reports apart; a failure the server gave is never taken for one.
TEST(ExecuteQueryTest, OnlyUnwritableOutputFailsAsAWriteFailure) {
  // The server's message deliberately begins with "write error", so a check based on the text
  // would misjudge it.
  const StandinServer server(R"({"statements": [
    {"statement": "ok", "batches": [
      {"state": 3, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 1}]}]}}]},
    {"statement": "bad", "batches": [{"error": {"code": 2, "message": "write error: no"}}]}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const Result<Session> session = logged_in(server);
  ASSERT_TRUE(session) << session.error().debug();
  const testing::TempDir dir;
  const std::string file = (dir.path() / "out").string();

  struct Case {
    std::string statement;
    std::string rows;  // the path the rows are written to
    bool write_failure;
  };
  // On Linux, writing to /dev/full fails as if the disk were full. The second case pairs it with a
  // statement that sends no rows, so the server's failure must be the one reported.
  const Case cases[] = {
      {"ok", "/dev/full", true}, {"bad", "/dev/full", false}, {"bad", file, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement + " to " + c.rows);
    std::FILE* const rows = std::fopen(c.rows.c_str(), "w");
    // Opened for appending because in the last case rows and lines name the same file. This file
    // is writable, so in the first case only the rows can fail.
    std::FILE* const lines = std::fopen(file.c_str(), "a");
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(lines, nullptr);
    const Status status = execute_query(*session->stub, session->graph_id, session->session_id,
                                        c.statement, session->batch_size, true,
                                        format::Format::kTable, {.rows = rows, .lines = lines});
    std::fclose(rows);
    std::fclose(lines);
    // Ends the test on success, since error() below is valid only when the status holds a failure.
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().is_write_failure(), c.write_failure) << status.error().debug();
  }
}

}  // namespace
}  // namespace zembrova
