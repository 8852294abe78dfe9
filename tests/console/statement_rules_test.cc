#include "console/statement_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

// The statement after the lines of `buffer` (each after a line feed) are added one by one; a
// statement that comes before the last line fails the test.
std::optional<std::string> gathered(std::string_view buffer) {
  StatementBuffer statement;
  std::optional<std::string_view> got;
  for (std::string_view rest = buffer.substr(1);;) {
    if (got) ADD_FAILURE() << "complete before its last line";
    const std::size_t end = rest.find('\n');
    got = statement.add_line(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return got ? std::optional<std::string>(*got) : std::nullopt;
}

TEST(StatementBufferTest, CompletesOnFinalSemicolonInPlainTextOrExactQuit) {
  struct Case {
    std::string buffer;
    std::optional<std::string> statement;
  };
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
      // Only a ";" in plain text ends the statement: not one in a string still open at the end
      // of the line, in a name or in a comment.
      {"\nRETURN 'a;", std::nullopt},
      {"\nRETURN 'a;\nb';", "RETURN 'a;\nb';"},
      {"\nRETURN \"a;  ", std::nullopt},
      {"\nRETURN 'it\\'s;", std::nullopt},
      {"\nRETURN 'it''s;", std::nullopt},
      {"\nRETURN 'it''s';", "RETURN 'it''s';"},
      {"\nMATCH (`a;", std::nullopt},
      {"\nRETURN 1 // one;", std::nullopt},
      {"\nRETURN 1 // one;\n  ", std::nullopt},
      {"\nRETURN 1 // one;\n;", "RETURN 1 // one;\n;"},
      {"\nRETURN 1 /* one;", std::nullopt},
      {"\nRETURN 1 /* one; */;", "RETURN 1 /* one; */;"},
      {"\nRETURN 'a;b';", "RETURN 'a;b';"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gathered(c.buffer), c.statement) << text::debug_quote(c.buffer);
  }
}

TEST(ClassifyStatementTest, FindsProcedurePatternsInPlainTextAfterUpperCasing) {
  struct Case {
    std::string typed;
    StatementKind kind;
  };
  const std::vector<Case> cases = {
      {"create proc p begin match (n) return n; end;", StatementKind::kProcDefinition},
      {"create   proc p begin match (n) return n; end;", StatementKind::kProcDefinition},
      {"CrEaTe\tPrOc p", StatementKind::kProcDefinition},
      {"create\nproc p", StatementKind::kProcDefinition},
      {"create\u3000proc p", StatementKind::kProcDefinition},
      {"create\u00a0\u2028proc p", StatementKind::kProcDefinition},
      {"recreate procedure x;", StatementKind::kProcDefinition},
      {"call proc p1;", StatementKind::kProcCall},
      {"call\u3000proc straße;", StatementKind::kProcCall},
      {"return recall  process;", StatementKind::kProcCall},
      // Not in strings, names or comments, nor across their edges.
      {"match (n) where n.x = 'create proc' return n;", StatementKind::kServer},
      {"match (n) where n.note = 'call proc x;' return n", StatementKind::kServer},
      {"return \"call proc x\";", StatementKind::kServer},
      {"match (`create proc`) return 1;", StatementKind::kServer},
      {"return 1; // call proc x;", StatementKind::kServer},
      {"return 1 /* create\nproc */;", StatementKind::kServer},
      {"return 'it''s call proc';", StatementKind::kServer},
      {"return 'it\\' call proc';", StatementKind::kServer},
      {"return 'x' call 'y' proc;", StatementKind::kServer},
      {"create /**/ proc p;", StatementKind::kServer},
      {"return 'a' create proc p begin x; end;", StatementKind::kProcDefinition},
      {"return 'a' call proc p;", StatementKind::kProcCall},
      {"call proc x; create proc y begin", StatementKind::kProcDefinition},
      {"createproc p;", StatementKind::kServer},
      {"create _proc p;", StatementKind::kServer},
      {"create\u200bproc p;", StatementKind::kServer},  // zero width space is not White_Space
      {"call procedure", StatementKind::kProcCall},
      // A definition that begins inside a call's "PROC" is a definition still.
      {"call procreate proc", StatementKind::kProcDefinition},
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

TEST(SplitPiecesTest, CutsAtSemicolonFollowedByLineFeedInPlainText) {
  struct Case {
    std::string statement;
    std::vector<std::string_view> pieces;
  };
  const std::vector<Case> cases = {
      {"MATCH (n) RETURN n;", {"MATCH (n) RETURN n;"}},
      {"A;\nB;", {"A", "B;"}},
      {"A;\n;\nB;", {"A", "", "B;"}},
      {"A; B;", {"A; B;"}},
      {"A;\n  B;\r\nC;", {"A", "  B;\r\nC;"}},
      {"MATCH (n)\nRETURN n;", {"MATCH (n)\nRETURN n;"}},
      // Only in plain text: a line feed after a ";" inside a string, name or comment is kept.
      {"RETURN 'a;\nb';\nC;", {"RETURN 'a;\nb'", "C;"}},
      {"RETURN `a;\nb`;", {"RETURN `a;\nb`;"}},
      {"A /* x;\ny */;\nB;", {"A /* x;\ny */", "B;"}},
      {"A // x;\nB;", {"A // x;\nB;"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_pieces(c.statement), c.pieces) << text::debug_quote(c.statement);
  }
}

}  // namespace
}  // namespace zembrova::console
