// The line being typed as the console draws it with its extras on a terminal: its colours, and
// its text laid out as the terminal shows it after edits (wide characters, long lines, pastes).

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "e2e/editor_console.h"
#include "text/display_width.h"

namespace zembrova {
namespace {

using testing::CellStyle;
using testing::edited_line;
using testing::kExtrasScenario;
using testing::kScreenColumns;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::queries_seen;
using testing::StandinServer;
using testing::Terminal;

using HighlightTest = testing::EditorConsole;

constexpr std::string_view kLeft = "\x1b[D";

// The style of the cells that show `part` of the cursor's row (its first occurrence), when they
// all have one style; fails the test otherwise.
CellStyle style_of(const Terminal& terminal, std::string_view part) {
  const int row = terminal.cursor_row();
  const std::string text = terminal.row_text(row);
  const std::size_t at = text.find(part);
  EXPECT_NE(at, std::string::npos) << part << " in " << text;
  if (at == std::string::npos) return {};
  const int first = terminal.column_of(row, at);
  const CellStyle style = terminal.style(row, first);
  for (int column = first + 1; column < terminal.column_of(row, at + part.size()); ++column) {
    EXPECT_EQ(terminal.style(row, column), style) << part << " at column " << column;
  }
  return style;
}

// Whether any cell of the screen has a colour or an attribute.
bool any_style(const Terminal& terminal) {
  for (int row = 0; row < terminal.rows(); ++row) {
    for (int column = 0; column < terminal.columns(); ++column) {
      if (!terminal.style(row, column).plain()) return true;
    }
  }
  return false;
}

TEST_F(HighlightTest, EachClassOfTheStatementInItsOwnStyle) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  const std::string line = "MATCH (p:person) RETURN 'x', 12 // c";
  console->type(line);
  const Terminal terminal = screen_with_line(*console, line);

  const std::vector<std::string_view> parts = {"MATCH", "person", "'x'", "12", "// c"};
  std::set<std::string> styles;
  for (const std::string_view part : parts) {
    const CellStyle style = style_of(terminal, part);
    EXPECT_FALSE(style.plain()) << part;
    styles.insert(style.describe());
  }
  EXPECT_EQ(styles.size(), parts.size()) << "each class has its own style";
  // The prompt and the blanks between the words are plain.
  EXPECT_TRUE(style_of(terminal, std::string(kStatusPrompt)).plain());
  EXPECT_TRUE(
      terminal.style(terminal.cursor_row(), static_cast<int>(kStatusPrompt.size()) + 5).plain());
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_TRUE(queries_seen(server).empty());
}

// A string left open is marked as no closed string is; the bracket matching the one before the
// cursor is shown, and moving the cursor moves the match.
TEST_F(HighlightTest, OpenStringsAndMatchingBracketsAreShown) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  console->type("RETURN 'ok', 'open");
  Terminal terminal = screen_with_line(*console, "RETURN 'ok', 'open");
  const CellStyle closed = style_of(terminal, "'ok'");
  const CellStyle open = style_of(terminal, "'open");
  EXPECT_FALSE(open.plain());
  EXPECT_NE(open, closed) << open.describe();

  console->type("\x15RETURN (1 + (2))");
  terminal = screen_with_line(*console, "RETURN (1 + (2))");
  // The cursor after the last ")": it and the first "(" match; the inner pair is a plain pair.
  const int row = terminal.cursor_row();
  const int outer_open = static_cast<int>(kStatusPrompt.size()) + 7;
  const int inner_open = outer_open + 5;
  const CellStyle match = terminal.style(row, outer_open);
  EXPECT_EQ(terminal.style(row, inner_open + 3), match);
  EXPECT_NE(terminal.style(row, inner_open), match) << match.describe();
  EXPECT_EQ(terminal.style(row, inner_open), terminal.style(row, inner_open + 2));

  // On the inner "(": the inner pair matches, the outer one is a plain pair.
  console->type(std::string(kLeft) + std::string(kLeft) + std::string(kLeft) + std::string(kLeft));
  terminal = screen_when(*console, [&](const Terminal& t) {
    return t.cursor_column() == inner_open && t.style(row, inner_open) == match;
  });
  EXPECT_EQ(terminal.style(row, inner_open + 2), match);
  EXPECT_NE(terminal.style(row, outer_open), match);
  EXPECT_EQ(terminal.style(row, outer_open), terminal.style(row, inner_open + 3));
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
}

// The statement's earlier lines paint the line being typed: a string they leave open goes on.
TEST_F(HighlightTest, AStringOpenOnAnEarlierLineGoesOn) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  console->type("RETURN 'a\r");
  console->type("b' AS x, 'c'");
  const Terminal terminal = screen_with_line(*console, "b' AS x, 'c'");
  EXPECT_EQ(terminal.row_text(terminal.cursor_row() - 1), std::string(kStatusPrompt) + "RETURN 'a");
  EXPECT_FALSE(style_of(terminal, "b'").plain());
  EXPECT_EQ(style_of(terminal, "b'"), style_of(terminal, "'c'"));
  // The string ends on this line: "AS" is a statement word again.
  EXPECT_NE(style_of(terminal, "AS"), style_of(terminal, "b'"));
  console->type(";\r");
  wait_for_statement(*console);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{"RETURN 'a\nb' AS x, 'c';"});
}

// NO_COLOR, or the highlight setting off, leaves the screen without colours or attributes.
TEST_F(HighlightTest, NoColoursWhenTheyAreOff) {
  const std::vector<std::pair<std::string, std::string>> switches = {{"NO_COLOR", "1"},
                                                                     {"ZEMBROVA_HIGHLIGHT", "off"}};
  for (const auto& [variable, value] : switches) {
    SCOPED_TRACE(variable);
    StandinServer server(kExtrasScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    env_ = {{variable, value}};
    auto console = start_editor(server);
    ASSERT_TRUE(console);
    console->type("MATCH (p:person) RETURN 'x', (12 // c");
    const Terminal terminal = screen_with_line(*console, "MATCH (p:person) RETURN 'x', (12 // c");
    EXPECT_FALSE(any_style(terminal)) << variable;
    EXPECT_EQ(console->output().find("\x1b[0m"), std::string::npos);
    ProcessResult result = end_console(*console);
    EXPECT_EQ(result.exit_code, 0) << result.out;
  }
}

// On a terminal readline drives as a dumb one (TERM=dumb, or a type it does not know), readline
// draws the line itself, plainly.
TEST_F(HighlightTest, ReadlineDrawsOnATerminalItCannotMoveAbout) {
  for (const std::string term : {"dumb", "no-such-terminal"}) {
    SCOPED_TRACE(term);
    StandinServer server(kExtrasScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    auto console = start_console(server, {}, term);
    ASSERT_TRUE(console);
    ASSERT_TRUE(console->wait_for(kStatusPrompt, testing::kExtrasWait)) << console->output();
    console->type("MATCH (n) RETURN 'x';\r");
    ASSERT_TRUE(console->wait_for(kStatusPrompt, testing::kExtrasWait)) << console->output();
    console->type("quit\r");
    ProcessResult result = console->wait_exit(testing::kExtrasWait);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(result.out.find("\x1b[J"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("\x1b[0m"), std::string::npos) << result.out;
    EXPECT_EQ(queries_seen(server), std::vector<std::string>{"MATCH (n) RETURN 'x';"});
  }
}

// Edits in the middle of a line of wide characters and of a line longer than the terminal: the
// screen shows the line as typed, the cursor where it is, and the server gets the text.
TEST_F(HighlightTest, WideAndLongLinesAreDrawnAfterEditsInTheirMiddle) {
  // The status prompt takes 19 columns: "中" at column 79 does not fit and starts the next row.
  const std::string filler(60, 'a');
  const std::string wide = "RETURN '" + std::string(52, 'x') + "中文字' AS 名字";
  struct Case {
    std::string name;
    std::string typed;
    std::string edits;  // typed after the line
    std::string line;   // what the line then is
    int cursor_row;     // counted from the prompt's row
    int cursor_column;
  };
  const std::vector<Case> cases = {
      {"CJK", "RETURN '数据库' AS 名字", "\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x1b[D\x7f字段",
       "RETURN '数据字段' AS 名字", 0, 19 + 16},
      {"wide character at the edge", wide, "\x01\x1b[C\x1b[CX\x1b[C\x7f",
       wide.substr(0, 2) + "X" + wide.substr(3), 0, 19 + 3},
      {"longer than the terminal", "RETURN '" + filler + filler + filler + "';",
       "\x01\x06\x06\x06\x06\x06\x06\x06\x06"
       "bbb\x7f",
       "RETURN 'bb" + filler + filler + filler + "';", 0, 19 + 10},
      {"the edit on the second row", "RETURN '" + filler + filler + filler + "';",
       std::string(100, '\x02') + "yz\x08",
       "RETURN '" + filler + filler.substr(0, 22) + "y" + filler.substr(22) + filler + "';", 1,
       19 + 91 - kScreenColumns},
  };
  // Readline moves over characters (not bytes) in a UTF-8 locale.
  env_["LC_ALL"] = "C.UTF-8";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandinServer server(kExtrasScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    auto console = start_editor(server);
    ASSERT_TRUE(console);
    console->type(c.typed);
    screen_with_line(*console, c.typed);
    console->type(c.edits);
    const Terminal terminal = screen_with_line(*console, c.line);
    int prompt_row = terminal.cursor_row();
    while (prompt_row > 0 && !terminal.row_text(prompt_row).starts_with(kStatusPrompt))
      --prompt_row;
    EXPECT_EQ(terminal.cursor_row() - prompt_row, c.cursor_row);
    EXPECT_EQ(terminal.cursor_column(), c.cursor_column);
    // Every row but the last is full (or keeps the last column blank for a wide character).
    const int rows = terminal.cursor_row() - prompt_row;
    for (int row = prompt_row; row < prompt_row + rows; ++row) {
      EXPECT_GE(text::display_width(terminal.row_text(row)), kScreenColumns - 1u) << row;
    }
    console->type("\x05;\r");
    wait_for_statement(*console);
    ProcessResult result = end_console(*console);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(queries_seen(server), std::vector<std::string>{c.line + ";"});
  }
}

}  // namespace
}  // namespace zembrova
