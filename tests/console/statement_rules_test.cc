/*
 * Checks the text rules that decide what happens to typed input, each with a table of inputs and
 * expected results. completed_statement tells whether the lines gathered so far form a statement,
 * classify_statement sorts upper-cased text into procedure definition, procedure call or server
 * statement, and split_pieces cuts a block into the parts to run one by one. The functions are
 * called here independently of each other and need no connection.
 */
#include "console/statement_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

TEST(CompletedStatementTest, CompletesOnFinalSemicolonOrExactQuit) {
  struct Case {
    std::string buffer;
    std::optional<std::string> statement;
  };
  // White space around the buffer is trimmed, line feeds inside it stay. "quit" counts only in
  // lower case and alone in the buffer: after "MATCH (n)" it is just another line. "quit;"
  // completes through its semicolon, and "RETURN 1; -- note" stays open because the semicolon is
  // not last.
  const std::vector<Case> cases = {
      {"\nMATCH (n) RETURN n;", "MATCH (n) RETURN n;"},
      {"\nMATCH (n) RETURN n;   \t", "MATCH (n) RETURN n;"},
      {"\nMATCH (n)\nRETURN n;", "MATCH (n)\nRETURN n;"},
      {"\nMATCH (n)", std::nullopt},
      {"\n", std::nullopt},
      {"\n   ", std::nullopt},
      {"\n\n", std::nullopt},
      {"\n;", ";"},
      {"\nquit", "quit"},
      {"\n  quit  ", "quit"},
      {"\nquit;", "quit;"},
      {"\nQUIT", std::nullopt},
      {"\nexit", std::nullopt},
      {"\nMATCH (n)\nquit", std::nullopt},
      {"\nRETURN 1; -- note", std::nullopt},
      {"\nRETURN 1;\u3000", "RETURN 1;"},  // ideographic space is white space too
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> got = completed_statement(c.buffer);
    EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.statement)
        << text::debug_quote(c.buffer);
  }
}

TEST(ClassifyStatementTest, FindsProcedurePatternsAnywhereAfterUpperCasing) {
  struct Case {
    std::string typed;
    StatementKind kind;
  };
  // The pattern is the first word, at least one white space character, then "PROC", with no regard
  // to word boundaries or quotes: "recreate procedure x;" contains "CREATE PROC". When both
  // patterns occur, the definition wins, even if the call comes first.
  const std::vector<Case> cases = {
      {"create proc p begin match (n) return n; end;", StatementKind::kProcDefinition},
      {"create   proc p begin match (n) return n; end;", StatementKind::kProcDefinition},
      {"CrEaTe\tPrOc p", StatementKind::kProcDefinition},
      {"create\nproc p", StatementKind::kProcDefinition},
      {"create\u3000proc p", StatementKind::kProcDefinition},
      {"create\u00a0\u2028proc p", StatementKind::kProcDefinition},
      {"match (n) where n.x = 'create proc' return n;", StatementKind::kProcDefinition},
      {"recreate procedure x;", StatementKind::kProcDefinition},
      {"call proc p1;", StatementKind::kProcCall},
      {"call\u3000proc straße;", StatementKind::kProcCall},
      {"return 'recall  process';", StatementKind::kProcCall},
      {"call proc x; create proc y begin", StatementKind::kProcDefinition},
      {"createproc p;", StatementKind::kServer},
      {"create _proc p;", StatementKind::kServer},
      {"create\u200bproc p;", StatementKind::kServer},  // zero width space is not White_Space
      {"call procedure", StatementKind::kProcCall},
      {"callproc p;", StatementKind::kServer},
      {"create", StatementKind::kServer},
      {"create ", StatementKind::kServer},
      {"match (n) return n;", StatementKind::kServer},
      {"stra\u00dfe create pro", StatementKind::kServer},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classify_statement(text::to_upper(c.typed)), c.kind) << c.typed;
  }
}

TEST(SplitPiecesTest, CutsAtSemicolonFollowedByLineFeed) {
  struct Case {
    std::string statement;
    std::vector<std::string_view> pieces;
  };
  // The cut removes both the ";" and the line feed, so "A;\n;\nB;" leaves an empty piece in the
  // middle. A ";" before "\r\n" or a space does not cut.
  const std::vector<Case> cases = {
      {"MATCH (n) RETURN n;", {"MATCH (n) RETURN n;"}},
      {"A;\nB;", {"A", "B;"}},
      {"A;\n;\nB;", {"A", "", "B;"}},
      {"A; B;", {"A; B;"}},
      {"A;\n  B;\r\nC;", {"A", "  B;\r\nC;"}},
      {"MATCH (n)\nRETURN n;", {"MATCH (n)\nRETURN n;"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_pieces(c.statement), c.pieces) << text::debug_quote(c.statement);
  }
}

}  // namespace
}  // namespace zembrova::console
