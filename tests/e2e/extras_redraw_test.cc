// Where the console's drawing of the line leaves the screen when readline's own idea of it would
// be wrong: Enter and Ctrl+C below a line that wraps, a paste with tabs and line feeds, the list
// of completions, Ctrl+L, a resized terminal, a stopped and continued console.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>
#include <vector>

#include "e2e/editor_console.h"

namespace zembrova {
namespace {

using testing::kExtrasScenario;
using testing::kExtrasWait;
using testing::kScreenColumns;
using testing::kScreenRows;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::queries_seen;
using testing::StandinServer;
using testing::Terminal;

using RedrawTest = testing::EditorConsole;

// 120 columns of statement: after the prompt's 19, the line takes two rows of 80.
const std::string kLong = "RETURN '" + std::string(110, 'a') + "';";

// The rows of the whole output (those scrolled off included) from the last that begins with
// `first` on.
std::vector<std::string> rows_from(const Terminal& terminal, std::string_view first) {
  const std::vector<std::string> rows = terminal.all_rows();
  std::size_t at = rows.size();
  while (at > 0 && !rows[at - 1].starts_with(first)) --at;
  if (at == 0) return rows;
  return std::vector<std::string>(rows.begin() + static_cast<std::ptrdiff_t>(at) - 1, rows.end());
}

Terminal screen_of(const ProcessResult& result) {
  Terminal terminal(kScreenRows, kScreenColumns);
  terminal.feed(result.out);
  return terminal;
}

// Enter with the cursor on the first row of a line that wraps, and Ctrl+C there: what follows
// starts below the whole line, which stays as typed.
TEST_F(RedrawTest, EnterAndCtrlCLeaveTheWholeLineAbove) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  const std::string shown_first = std::string(kStatusPrompt) + kLong.substr(0, 61);
  const std::string shown_second = kLong.substr(61);
  for (const std::string_view key : {"\x03", "\r"}) {
    console->type(kLong);
    screen_with_line(*console, kLong);
    console->type("\x01");  // the cursor to the line's start, on its first row
    screen_when(*console, [](const Terminal& t) { return t.cursor_column() == 19; });
    console->type(key);
    if (key == "\r") {
      wait_for_statement(*console);
    } else {
      screen_with_line(*console, "");
    }
  }
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{kLong});
  const Terminal terminal = screen_of(result);
  const std::vector<std::string> rows = rows_from(terminal, shown_first);
  ASSERT_GE(rows.size(), 3u) << join(terminal.all_rows());
  EXPECT_EQ(rows[1], shown_second);
  EXPECT_EQ(rows[2], "start executing statement: " + kLong.substr(0, 80 - 27)) << join(rows);
  const std::vector<std::string> all = terminal.all_rows();
  const auto dropped = std::find(all.begin(), all.end(), shown_first);
  ASSERT_NE(dropped, all.end()) << join(all);
  EXPECT_EQ(*(dropped + 1), shown_second);
  EXPECT_EQ(*(dropped + 2), std::string(kStatusPrompt) + kLong.substr(0, 61));
}

// A pasted block keeps its tabs and line feeds: drawn as readline draws them (a tab as blanks to
// the next stop, a line feed as the end of a row) and sent as pasted.
TEST_F(RedrawTest, APastedBlockArrivesUnchanged) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  const std::string block = "MATCH (n)\tWHERE n.x = 'a\tb'\n\tRETURN n;";
  console->type("\x1b[200~" + block + "\x1b[201~");
  const Terminal terminal = screen_when(*console, [](const Terminal& t) {
    return t.row_text(t.cursor_row()) == "        RETURN n;";
  });
  EXPECT_EQ(terminal.row_text(terminal.cursor_row() - 1),
            std::string(kStatusPrompt) + "MATCH (n)    WHERE n.x = 'a  b'");
  console->type("\r");
  wait_for_statement(*console);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{block});
}

// The list of completions is written below the line, and the line drawn again below the list.
TEST_F(RedrawTest, TheLineIsDrawnAgainBelowTheCompletions) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  console->type("MATCH (n) RE\t\t");
  const Terminal terminal = screen_when(*console, [](const Terminal& t) {
    return t.cursor_row() > 4 && edited_line(t) == "MATCH (n) RE";
  });
  const std::vector<std::string> rows = terminal.all_rows();
  const std::string typed = std::string(kStatusPrompt) + "MATCH (n) RE";
  const auto line = std::find(rows.begin(), rows.end(), typed);
  ASSERT_LT(line + 2, rows.end()) << join(rows);
  EXPECT_NE((line + 1)->find("RETURN"), std::string::npos) << join(rows);
  EXPECT_EQ(rows.back(), typed) << join(rows);
  EXPECT_EQ(terminal.cursor_column(), 19 + 12);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
}

// Many completions (more than readline's completion-query-items, set low in the user's readline
// settings here) are listed when the user says so; either way the line is drawn again below.
TEST_F(RedrawTest, ManyCompletionsAreListedWhenTheUserSaysSo) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.write_file(".inputrc", "set completion-query-items 2\n");
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  const std::string typed = std::string(kStatusPrompt) + "MATCH (n) RE";
  const std::string question = "Display all ";
  // (The console waits for the answer in a read of its own, not in the poll screen_when waits for.)
  console->type("MATCH (n) RE\t\t");
  ASSERT_TRUE(console->wait_for("possibilities? (y or n)", testing::kExtrasWait));
  console->type("n");
  Terminal terminal = screen_when(*console, [&typed](const Terminal& t) {
    return t.row_text(t.cursor_row()) == typed && t.cursor_row() > 4;
  });
  std::vector<std::string> rows = terminal.all_rows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(rows[rows.size() - 3], typed) << join(rows);
  EXPECT_TRUE(rows[rows.size() - 2].starts_with(question)) << join(rows);
  console->type("\t\t");
  ASSERT_TRUE(console->wait_for("possibilities? (y or n)", testing::kExtrasWait));
  console->type("y");
  terminal = screen_when(*console, [&typed](const Terminal& t) {
    return t.row_text(t.cursor_row()) == typed &&
           t.row_text(t.cursor_row() - 1).find("RETURN") != std::string::npos;
  });
  EXPECT_EQ(terminal.cursor_column(), 19 + 12);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
}

// Ctrl+L clears the screen and draws the line at its top.
TEST_F(RedrawTest, CtrlLDrawsTheLineAtTheTop) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  console->type(kLong + "\x0c");
  const Terminal terminal = screen_when(*console, [](const Terminal& t) {
    return t.row_text(0).starts_with(kStatusPrompt) && edited_line(t) == kLong;
  });
  EXPECT_EQ(terminal.screen().size(), 2u) << join(terminal.screen());
  EXPECT_EQ(terminal.cursor_row(), 1);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
}

// A narrower terminal (which keeps its rows as they were, cut) gets the line drawn again at its
// new width over the old one.
TEST_F(RedrawTest, AResizedTerminalGetsTheLineAtItsWidth) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  console->type(kLong + "\x01\x06\x06");
  Terminal before = screen_when(*console, [](const Terminal& t) {
    return edited_line(t) == kLong && t.cursor_column() == 21;
  });
  const std::size_t resized_at = console->output().size();
  console->resize(kScreenRows, 50);
  before.set_columns(50);
  const Terminal terminal = screen_when(
      *console,
      [](const Terminal& t) { return edited_line(t) == kLong && t.cursor_column() == 21; }, before,
      resized_at);
  EXPECT_GT(console->output().size(), resized_at);
  int prompt_row = terminal.cursor_row();
  EXPECT_TRUE(terminal.row_text(prompt_row).starts_with(kStatusPrompt));
  EXPECT_EQ(terminal.row_text(prompt_row + 1), kLong.substr(31, 50));
  EXPECT_EQ(terminal.row_text(prompt_row + 2), kLong.substr(81));
  EXPECT_EQ(terminal.row_text(prompt_row + 3), "");
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
}

// Stopped and continued: the line is drawn again where the cursor is, below what the shell may
// have written meanwhile.
TEST_F(RedrawTest, AContinuedConsoleDrawsTheLineAgain) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_editor(server);
  ASSERT_TRUE(console);
  console->type(kLong + "\x01");
  screen_when(*console,
              [](const Terminal& t) { return edited_line(t) == kLong && t.cursor_column() == 19; });
  console->type("\x1a");
  ASSERT_TRUE(console->wait_for("^Z", kExtrasWait)) << console->output();
  termios shell_modes = console->modes();
  shell_modes.c_lflag |= ICANON | ECHO;
  console->set_modes(shell_modes);
  ASSERT_TRUE(console->wait_until_polling(kExtrasWait));
  ASSERT_EQ(kill(console->pid(), SIGCONT), 0);
  // The line is drawn whole on the cursor's row, below the first row of the line stopped (whose
  // last row, with the "^Z" after it, the new drawing replaces).
  const std::string first_row = std::string(kStatusPrompt) + kLong.substr(0, 61);
  screen_when(*console, [&first_row](const Terminal& t) {
    return edited_line(t) == kLong && t.cursor_column() == 19 &&
           t.row_text(t.cursor_row() - 1) == first_row;
  });
  EXPECT_EQ((console->modes().c_lflag & (ICANON | ECHO)), 0u);
  console->type("\r");
  wait_for_statement(*console);
  ProcessResult result = end_console(*console);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{kLong});
}

}  // namespace
}  // namespace zembrova
