// Statements reach the server as written: a ";" inside a string, a backtick name or a comment
// neither ends nor cuts a statement, in statement text, statement files, piped interactive input
// and included files; procedure words count only outside strings, and a procedure's statements
// run as typed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/extras_console.h"
#include "e2e/interactive_console.h"
#include "e2e/session_harness.h"

namespace zembrova {
namespace {

using interactive_testing::InteractiveTest;
using interactive_testing::kAnswerAll;
using interactive_testing::login_lines;
using interactive_testing::result_block;
using interactive_testing::statements_sent;
using interactive_testing::without_timings;
using testing::ProcessResult;
using testing::StandinServer;
using testing::TempDir;

// Every statement answers the one-cell table of kAnswerAll, except those starting with "fail",
// which the server refuses.
constexpr std::string_view kFailSome = R"({"statements": [
  {"pattern": "fail[\\s\\S]*", "batches": [{"error": {"code": 3, "message": "refused"}}]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

TEST(StatementTextTest, StatementTextAndFilesCutOnlyAtSemicolonsInPlainText) {
  struct Case {
    std::string text;
    std::vector<std::string> statements;
  };
  const std::vector<Case> cases = {
      {"MATCH (p:person {name: 'a;b'}) RETURN p;", {"MATCH (p:person {name: 'a;b'}) RETURN p"}},
      {R"(RETURN "a;b", 'it''s;', 'it\'s;'; RETURN 2)",
       {R"(RETURN "a;b", 'it''s;', 'it\'s;')", "RETURN 2"}},
      {"MATCH (`a;b`) RETURN 1;RETURN 2;", {"MATCH (`a;b`) RETURN 1", "RETURN 2"}},
      {"RETURN 1 /* one; */; // two;\nRETURN 2;", {"RETURN 1 /* one; */", "// two;\nRETURN 2"}},
      // A string that is not closed runs to the end of the text, as one statement.
      {"RETURN 1; RETURN 'open; RETURN 3;", {"RETURN 1", "RETURN 'open; RETURN 3;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TempDir dir;
    const std::string file = dir.write_file("statements.zql", c.text).string();
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{"-q", c.text}, std::vector<std::string>{"-f", file}}) {
      const StandinServer server(kAnswerAll);
      ASSERT_TRUE(server.ok()) << server.failure();
      const ProcessResult run = testing::run_console_on(server, mode);
      EXPECT_EQ(run.exit_code, 0) << run.describe();
      std::string expected = login_lines(server);
      for (const std::string& statement : c.statements) expected += result_block(statement);
      EXPECT_EQ(without_timings(run.out), expected) << mode[0];
      EXPECT_EQ(statements_sent(server), c.statements) << mode[0];
    }
  }
}

// A line that ends in ";" inside an open string does not end the statement, and the ";" with a
// line feed inside it does not cut it; procedure words inside strings and comments do not make a
// procedure, so those statements go to the server.
TEST_F(InteractiveTest, PipedStatementsKeepSemicolonsAndProcedureWordsInStrings) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  ProcessResult result = run_piped(server,
                                   "RETURN 'a;\n"
                                   "b';\n"
                                   "MATCH (n) WHERE n.note = 'call proc x;' RETURN n;\n"
                                   "RETURN \"create proc y begin\"; // call proc z;\n"
                                   "RETURN 1 /* c;\n"
                                   "*/;\n");

  ASSERT_EQ(result.exit_code, 0) << result.describe();
  const std::string prompt = "root@zembrova [1]> ";
  const std::vector<std::string> sent = {
      "RETURN 'a;\nb';", "MATCH (n) WHERE n.note = 'call proc x;' RETURN n;",
      "RETURN \"create proc y begin\"; // call proc z;\nRETURN 1 /* c;\n*/;"};
  EXPECT_EQ(without_timings(result.out), login_lines(server) + prompt + result_block(sent[0]) +
                                             prompt + result_block(sent[1]) + prompt +
                                             result_block(sent[2]) + prompt);
  EXPECT_EQ(statements_sent(server), sent);
}

// A procedure keeps its statements as typed, ";" inside strings included; its call reports
// success only when every statement succeeded, and otherwise how many failed.
TEST_F(InteractiveTest, ProcedureStatementsRunAsTypedAndFailuresAreCounted) {
  StandinServer server(kFailSome);
  ASSERT_TRUE(server.ok()) << server.failure();
  ProcessResult result = run_piped(server,
                                   "CREATE PROC who BEGIN MATCH (p:person {name: 'Ann;x'}) "
                                   "RETURN p; END;\n"
                                   "CALL PROC who;\n"
                                   "create proc mixed begin fail 1; return 'end;'; fail 2; end;\n"
                                   "call proc MIXED;\n");

  ASSERT_EQ(result.exit_code, 0) << result.describe();
  const std::string prompt = "root@zembrova [1]> ";
  EXPECT_EQ(without_timings(result.out),
            login_lines(server) + prompt + "Create proc 'WHO' successfully\n" + prompt +
                result_block("") + "proc 'CALL PROC WHO;' executed successfully\n" + prompt +
                "Create proc 'MIXED' successfully\n" + prompt + "error: refused\n" +
                result_block("") + "error: refused\n" +
                "proc 'CALL PROC MIXED;' failed: 2 of 3 statements failed\n" + prompt);
  EXPECT_EQ(statements_sent(server),
            (std::vector<std::string>{"MATCH (p:person {name: 'Ann;x'}) RETURN p", "fail 1",
                                      "return 'end;'", "fail 2"}));
}

using IncludeTest = testing::ExtrasConsole;

TEST_F(IncludeTest, IncludedFileCutsOnlyAtSemicolonsInPlainText) {
  StandinServer server(testing::kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.write_file("run.zql", "RETURN 'a;b';\n// c;\nRETURN `d;e`;\n");
  ProcessResult result = run_piped(server, "\\i run.zql\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(testing::queries_seen(server),
            (std::vector<std::string>{"RETURN 'a;b'", "// c;\nRETURN `d;e`"}));
}

}  // namespace
}  // namespace zembrova
