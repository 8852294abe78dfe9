// The statement text (-q) and statement file (-f) run modes of the console.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

using nlohmann::json;

// Every statement of these tests answers with one finished batch of one column and no rows.
constexpr std::string_view kAnyStatementSucceeds = R"({"statements": [
  {"pattern": "[\\s\\S]*", "batches": [{"state": 3, "data": [["c"], []]}]}]})";

// What the console prints for one statement answered as in kAnyStatementSucceeds, masked.
std::string finished_empty_statement(const std::string& statement) {
  // The timing and clock parts are written in masked form already, so this text can only be
  // compared with output that went through mask_variable.
  return "start executing statement: " + statement +
         "\n+---+\n| c |\n+===+\n+---+\ntotal rows 0 spends: Nms\n"
         "SystemTime { tv_sec: S, tv_nsec: NS }\n\n";
}

// Lists the statements in the order the server recorded them. The server records each Query call,
// so a statement that needed several batches would appear several times; in these tests one call
// is enough for each.
std::vector<std::string> statements_sent(const StandinServer& server) {
  std::vector<std::string> statements;
  for (const json& request : server.requests("Query")) {
    statements.push_back(request["request"].value("statement", ""));
  }
  return statements;
}

TEST(RunModesTest, StatementTextIsSplitAtSemicolonsAndTrimmed) {
  struct Case {
    std::string text;
    std::vector<std::string> statements;
  };
  const std::vector<Case> cases = {
      {"a; ;b;", {"a", "b"}},
      {"  RETURN 1  ", {"RETURN 1"}},
      {" ; ;\n\t;", {}},
      {"", {}},
      // Unicode white space is trimmed too; inner line breaks stay.
      {"\u3000MATCH (n)\nRETURN n\u00a0;x", {"MATCH (n)\nRETURN n", "x"}},
      // A ";" in a string does not end the statement.
      {"RETURN 'a;b'", {"RETURN 'a;b'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const StandinServer server(kAnyStatementSucceeds);
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProcessResult run = run_console_on(server, {"-q", c.text});
    std::string expected = welcome_lines(server);
    for (const std::string& statement : c.statements) {
      expected += finished_empty_statement(statement);
    }
    EXPECT_EQ(mask_variable(run.out), expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_EQ(statements_sent(server), c.statements);
    EXPECT_EQ(server.requests("Logout").size(), 1u);
  }
}

// The scenario does have an answer for "c", so its absence from the recorded statements shows that
// the console stopped after "b", not that the server refused it.
TEST(RunModesTest, FirstFailingStatementEndsTheRunWithoutLogout) {
  // "b" matches no scenario entry, so the server fails it.
  const StandinServer server(R"({"statements": [
    {"statement": "a", "batches": [{"state": 3, "data": [["c"], []]}]},
    {"statement": "c", "batches": [{"state": 3, "data": [["c"], []]}]}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"-q", "a;b;c"});
  // The failure shows up twice: as an "error:" line on standard output below the start line of
  // "b", and with its gRPC code on standard error.
  EXPECT_EQ(mask_variable(run.out), welcome_lines(server) + finished_empty_statement("a") +
                                        "start executing statement: b\n"
                                        "error: unknown statement: b\n");
  EXPECT_EQ(run.err, "Error: GrpcStatusError(\"Code = 3, message = unknown statement: b\")\n");
  EXPECT_EQ(run.exit_code, 1) << run.describe();
  // "b" is listed although it failed, since the server records a call whether or not it can answer
  // it.
  EXPECT_EQ(statements_sent(server), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(server.requests("Logout").empty());
}

// The file is split by the same rules as -q text. The line break inside the first statement stays,
// the blank line and indentation before "RETURN 2" go, and the line break after the last semicolon
// makes no statement of its own.
TEST(RunModesTest, StatementFileRunsLikeStatementText) {
  const StandinServer server(kAnyStatementSucceeds);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  const auto file = dir.write_file("statements.txt", "MATCH (n)\nRETURN n;\n\n  RETURN 2;\n");
  const ProcessResult run = run_console_on(server, {"-f", file.string()});
  EXPECT_EQ(mask_variable(run.out), welcome_lines(server) +
                                        finished_empty_statement("MATCH (n)\nRETURN n") +
                                        finished_empty_statement("RETURN 2"));
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  EXPECT_EQ(statements_sent(server), (std::vector<std::string>{"MATCH (n)\nRETURN n", "RETURN 2"}));
  EXPECT_EQ(server.requests("Logout").size(), 1u);
}

// The file does not exist, and an unreadable file would end the run with exit code 1, so success
// here shows that -f is not even read when -q is given.
TEST(RunModesTest, StatementTextWinsOverFile) {
  const StandinServer server(kAnyStatementSucceeds);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"-f", "/nonexistent/file", "-q", "x"});
  EXPECT_EQ(mask_variable(run.out), welcome_lines(server) + finished_empty_statement("x"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0) << run.describe();
}

// A file that cannot be read is reported below the welcome lines, after which the session is
// closed and nothing runs. A file over the bound (1 GiB) is refused without the console holding
// more than the bound: an endless input once it has brought that much, a regular file by its
// size, unread.
TEST(RunModesTest, UnreadableFileIsReportedAfterLoginAndNothingRuns) {
  const TempDir dir;
  const auto not_utf8 = dir.write_file("latin1.txt", "RETURN '\xe9t\xe9';");
  const std::filesystem::path sparse = dir.write_file("sparse.zql", "");
  std::filesystem::resize_file(sparse, (std::uintmax_t{1} << 30) + 1);  // takes no disk space
  constexpr long kMiB = 1024;                                           // in KiB
  const auto too_large = [](const std::string& path) {
    return "the file " + path + " is larger than 1 GiB";
  };
  struct Case {
    std::string path;
    std::string reason;
    long peak_below_kib = 0;  // 0: not checked
  };
  const std::vector<Case> cases = {
      {(dir.path() / "missing.txt").string(), "No such file or directory"},
      {dir.path().string(), "Is a directory"},
      {not_utf8.string(), "the file is not UTF-8 text"},
      // The 1 GiB read, and little beside it.
      {"/dev/zero", too_large("/dev/zero"), 1400 * kMiB},
      {sparse.string(), too_large(sparse.string()), 200 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const StandinServer server(kAnyStatementSucceeds);
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProcessResult run = run_console_on(server, {"-f", c.path});
    EXPECT_EQ(run.out, welcome_lines(server));
    EXPECT_EQ(run.err, "could not read file: " + c.reason + "\n");
    EXPECT_EQ(run.exit_code, 1) << run.describe();
    if (kPeakRssIsThePrograms && c.peak_below_kib > 0) {
      EXPECT_LT(run.peak_rss_kib, c.peak_below_kib);
    }
    EXPECT_TRUE(server.requests("Query").empty());
    // The session that was opened is closed before the console ends.
    EXPECT_EQ(server.requests("Logout").size(), 1u);
  }
}

}  // namespace
}  // namespace zembrova::testing
