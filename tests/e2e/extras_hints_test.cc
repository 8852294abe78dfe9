// Hints from the history on the line being typed, with the interactive extras on a terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/editor_console.h"

namespace zembrova {
namespace {

using testing::kExtrasScenario;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::queries_seen;
using testing::StandinServer;
using testing::Terminal;

using HintTest = testing::EditorConsole;

// The history file the console starts with: the newest entry last.
constexpr std::string_view kHistory = "RETURN 12345;\nMATCH (p:person) RETURN p;\nRETURN 1 + 1;\n";

// The columns of the cursor's row from `first` on that are dimmed, up to the first that is not.
int dimmed_from(const Terminal& terminal, int first) {
  int column = first;
  while (column < terminal.columns() && terminal.style(terminal.cursor_row(), column).dim) {
    ++column;
  }
  return column - first;
}

// Whether any cell of the screen is dimmed (nothing but a hint is).
bool any_dimmed(const Terminal& terminal) {
  for (int row = 0; row < terminal.rows(); ++row) {
    for (int column = 0; column < terminal.columns(); ++column) {
      if (terminal.style(row, column).dim) return true;
    }
  }
  return false;
}

constexpr int kLineStart = static_cast<int>(kStatusPrompt.size());

// The newest entry that begins with the line is shown dimmed after the cursor, colours or none;
// Right arrow, End or Ctrl+F take it.
TEST_F(HintTest, ShownDimmedAndTakenByTheKeysThatGoRight) {
  struct Case {
    std::string key;
    std::string no_color;
  };
  const std::vector<Case> cases = {
      {"\x1b[C", ""}, {"\x1bOC", ""}, {"\x1b[F", "1"}, {"\x1bOF", ""}, {"\x06", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    StandinServer server(kExtrasScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    env_["NO_COLOR"] = c.no_color;
    auto console = start_editor(server, kHistory);
    ASSERT_TRUE(console);
    console->type("RETURN 1");
    Terminal terminal = screen_with_line(*console, "RETURN 1 + 1;");
    EXPECT_EQ(terminal.cursor_column(), kLineStart + 8);
    EXPECT_EQ(dimmed_from(terminal, kLineStart + 8), 5);
    EXPECT_FALSE(terminal.style(terminal.cursor_row(), kLineStart + 8).coloured());
    console->type("2");
    terminal = screen_with_line(*console, "RETURN 12345;");
    EXPECT_EQ(dimmed_from(terminal, kLineStart + 9), 4);

    console->type(c.key);
    terminal = screen_when(*console, [](const Terminal& t) {
      return edited_line(t) == "RETURN 12345;" && t.cursor_column() == kLineStart + 13;
    });
    EXPECT_FALSE(any_dimmed(terminal));
    console->type("\r");
    wait_for_statement(*console);
    ProcessResult result = end_console(*console);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(queries_seen(server), std::vector<std::string>{"RETURN 12345;"});
  }
}

// Alt+F takes the hint's next word; Enter leaves the rest out, and erases it from the screen.
TEST_F(HintTest, AltFTakesTheNextWord) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server, kHistory);
  ASSERT_TRUE(console);
  console->type("MATCH (");
  screen_with_line(*console, "MATCH (p:person) RETURN p;");
  console->type(
      "\x1b"
      "f");
  Terminal terminal = screen_when(*console, [](const Terminal& t) {
    return edited_line(t) == "MATCH (p:person) RETURN p;" && t.cursor_column() == kLineStart + 8;
  });
  EXPECT_EQ(dimmed_from(terminal, kLineStart + 8), 18);
  console->type(
      "\x1b"
      "f");
  terminal = screen_when(*console, [](const Terminal& t) {
    return edited_line(t) == "MATCH (p:person) RETURN p;" && t.cursor_column() == kLineStart + 15;
  });
  EXPECT_EQ(dimmed_from(terminal, kLineStart + 15), 11);
  console->type(");\r");
  wait_for_statement(*console);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{"MATCH (p:person);"});
  Terminal screen(testing::kScreenRows, testing::kScreenColumns);
  screen.feed(result.out);
  const std::vector<std::string> rows = screen.all_rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), std::string(kStatusPrompt) + "MATCH (p:person);"),
            rows.end())
      << join(rows);
}

// Any other key goes on as usual: typed text replaces the hint or ends it, Left arrow moves (and
// the hint goes with the cursor away from the end), Ctrl+C drops the line and its hint.
TEST_F(HintTest, OtherKeysGoOnAsUsual) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server, kHistory);
  ASSERT_TRUE(console);
  console->type("RETURN 1");
  screen_with_line(*console, "RETURN 1 + 1;");
  console->type("9");
  Terminal terminal = screen_with_line(*console, "RETURN 19");
  EXPECT_FALSE(any_dimmed(terminal));
  console->type("\x7f");
  screen_with_line(*console, "RETURN 1 + 1;");
  console->type("\x1b[D");
  terminal = screen_when(*console, [](const Terminal& t) {
    return edited_line(t) == "RETURN 1" && t.cursor_column() == kLineStart + 7;
  });
  EXPECT_FALSE(any_dimmed(terminal));
  // Right arrow inside the line moves as before.
  console->type("\x1b[C");
  screen_with_line(*console, "RETURN 1 + 1;");
  console->type("\x03");
  terminal = screen_with_line(*console, "");
  EXPECT_EQ(terminal.row_text(terminal.cursor_row() - 1), std::string(kStatusPrompt) + "RETURN 1");
  console->type("\x04");
  ProcessResult result = console->wait_exit(testing::kExtrasWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_TRUE(queries_seen(server).empty());
}

// No hint right after a paste, during a search of the history, or with the hints off.
TEST_F(HintTest, NoHintAfterAPasteInASearchOrWhenOff) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server, kHistory);
  ASSERT_TRUE(console);
  console->type("\x1b[200~RETURN 1\x1b[201~");
  Terminal terminal = screen_with_line(*console, "RETURN 1");
  EXPECT_FALSE(any_dimmed(terminal));
  // Right arrow after the paste takes nothing.
  console->type("\x1b[C ");
  terminal = screen_with_line(*console, "RETURN 1 + 1;");
  EXPECT_EQ(dimmed_from(terminal, kLineStart + 9), 4);
  console->type(
      "\x15\x12"
      "RET");
  terminal = screen_when(*console, [](const Terminal& t) {
    return t.row_text(t.cursor_row()).starts_with("(reverse-i-search)`RET'");
  });
  EXPECT_FALSE(any_dimmed(terminal));
  // Enter takes the entry found.
  console->type("\r");
  wait_for_statement(*console);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{"RETURN 1 + 1;"});

  env_["ZEMBROVA_HINTS"] = "off";
  StandinServer second(kExtrasScenario);
  ASSERT_TRUE(second.ok()) << second.failure();
  console = start_editor(second);
  ASSERT_TRUE(console);
  console->type("RETURN 1");
  terminal = screen_with_line(*console, "RETURN 1");
  EXPECT_FALSE(any_dimmed(terminal));
  console->type("\x1b[C");
  console->type(";\r");
  wait_for_statement(*console);
  result = end_console(*console);
  EXPECT_EQ(queries_seen(second), std::vector<std::string>{"RETURN 1;"});
}

}  // namespace
}  // namespace zembrova
