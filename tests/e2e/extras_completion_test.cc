// Tab completion of the interactive console with its extras on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::kExtrasWait;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::queries_seen;
using testing::screen_of;
using testing::StandinServer;

using CompletionTest = ExtrasConsole;

// "people;" shows a vertex of label "person" (MessagePack, with its label row); every other
// statement answers a one-cell table.
constexpr std::string_view kScenario = R"({"statements": [
  {"statement": "people;", "batches": [{"state": 3, "data": [["p.name", "p"], [
    [[{"String": "Alice"}, {"Vertex": [[{"IntId": 1}, 8, 0, 1], [{"String": "Alice"}]]}], 0],
    [[{"Vector": [{"UInt32": 1}]}, {"Vector": [{"String": "person"}]}], 0]]]}]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

// Each entry is typed once the status prompt is shown; Tab completes within it.
TEST_F(CompletionTest, TabCompletesWordsCommandsAndNamesSeenInResults) {
  StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, {}, "xterm");
  ASSERT_TRUE(console);
  const std::vector<std::string> entries = {
      // No result has shown the label yet: nothing to complete it with.
      "MATCH (q:pe\t) RETURN q;",
      "people;",
      // Statement words follow the case typed; the label and the property come from "people;".
      // A completed word is followed by a space.
      "mat\t(q:pe\t) ret\tq.na\t;",
      "MAT\t(q:Pe\t) RET\tq;",
      // Commands and their arguments.
      "\\form\tcs\t",
      "\\x au\t",
      "CREATE PROC tally BEGIN RETURN 5; END;",
      "CALL PROC ta\t;",
      "quit",
  };
  for (const std::string& entry : entries) {
    ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
    console->type(entry + "\r");
  }
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(result.out.find("output format is csv"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("vertical records are auto"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("proc 'CALL PROC TALLY;' executed successfully"), std::string::npos)
      << result.out;
  EXPECT_EQ(queries_seen(server),
            (std::vector<std::string>{"MATCH (q:pe) RETURN q;", "people;",
                                      "match (q:person ) return q.name ;",
                                      "MATCH (q:person ) RETURN q;", "RETURN 5"}));
}

// A pasted block keeps its tabs: they are text, not completion keys.
TEST_F(CompletionTest, PastedTabsStayInTheStatement) {
  StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, {}, "xterm");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("\x1b[200~RETURN\t1;\x1b[201~\r");
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{"RETURN\t1;"});
}

// A statement answered by a one-cell table of `value` (a ValueMsg in protobuf JSON form).
std::string one_value_statement(std::string_view statement, const std::string& value) {
  return R"({"statement": ")" + std::string(statement) +
         R"(", "batches": [{"state": 3, "result": {"header": ["c"], "row": [{"value": [)" + value +
         "]}]}}]}";
}

// A server's text with "label: " before 100,000 letters, in a text cell and as a vertex's label,
// is learnt from like any other cell: the console shows it and runs the next statement.
TEST_F(CompletionTest, LearnsFromAHugeNameInACellAndGoesOn) {
  const std::string letters(100'000, 'a');
  StandinServer server(
      R"({"statements": [)" +
      one_value_statement("text;", R"({"ValueStr": {"$text": "label: )" + letters + R"("}})") +
      ", " +
      one_value_statement(
          "vertex;", R"({"ValueVertex": {"vid": {"id_int": 1, "label": ")" + letters + R"("}}})") +
      ", " + one_value_statement("RETURN 1;", R"({"ValueI32": 1})") + "]}");
  ASSERT_TRUE(server.ok()) << server.failure();
  ProcessResult result = run_piped(server, "text;\nvertex;\nRETURN 1;\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  const std::string out = screen_of(result.out);
  const std::size_t vertex = out.find("start executing statement: vertex;");
  EXPECT_LT(out.find("label: " + letters), vertex);
  EXPECT_NE(out.find("label: " + letters, vertex), std::string::npos);
  const std::string last =
      std::string(kStatusPrompt) +
      "start executing statement: RETURN 1;\n+---+\n| c |\n+===+\n| 1 |\n"
      "+---+\ntotal rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n" +
      std::string(kStatusPrompt);
  EXPECT_TRUE(out.ends_with(last)) << out.substr(out.size() - std::min(out.size(), last.size()));
  EXPECT_EQ(queries_seen(server), (std::vector<std::string>{"text;", "vertex;", "RETURN 1;"}));
}

}  // namespace
}  // namespace zembrova
