#pragma once
// The interactive console with its extras on an xterm-like pseudo-terminal, where the console
// draws the line being typed itself (highlighting, hints): its screen read through the tests'
// terminal model. Shared by the tests of the line's drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "e2e/extras_console.h"
#include "support/terminal.h"

namespace zembrova::testing {

inline constexpr int kScreenRows = 24;
inline constexpr int kScreenColumns = 80;

// The text of the line being edited as the screen shows it: the rows from the last row that
// begins with a prompt (the status prompt, or "-> " on the lines after a statement's first) to
// the last row that is not blank, joined (a full row wraps into the next), without the prompt.
inline std::string edited_line(const Terminal& terminal) {
  // A row keeps no trailing blanks: an empty line's row is its prompt without the last blank.
  const auto prompt_length = [](std::string_view row) -> std::size_t {
    if (row.starts_with(kStatusPrompt.substr(0, kStatusPrompt.size() - 1))) {
      return std::min(row.size(), kStatusPrompt.size());
    }
    if (row.starts_with("->")) return std::min<std::size_t>(row.size(), 3);
    return std::string_view::npos;
  };
  int first = terminal.rows() - 1;
  while (first > 0 && prompt_length(terminal.row_text(first)) == std::string_view::npos) --first;
  const std::string prompt_row = terminal.row_text(first);
  const std::size_t length = prompt_length(prompt_row);
  std::string text = length == std::string_view::npos ? prompt_row : prompt_row.substr(length);
  for (int row = first + 1; row < terminal.rows(); ++row) {
    const std::string shown = terminal.row_text(row);
    if (shown.empty()) break;
    text += shown;
  }
  return text;
}

class EditorConsole : public ExtrasConsole {
 protected:
  // Starts the console on an xterm and waits for its first prompt; `history` (entries, one a
  // line, in the history file's form) is what it finds in its history file.
  std::unique_ptr<PtyProcess> start_editor(const StandinServer& server,
                                           std::string_view history = "") {
    if (!history.empty()) home_.write_file(".zembrova.history", "#V2\n" + std::string(history));
    auto console = start_console(server, {}, "xterm");
    EXPECT_TRUE(console);
    if (console) {
      EXPECT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
    }
    return console;
  }

  // The screen once `shown` holds of it, with the console waiting for keys: output is read until
  // then, and the last output that `shown` holds of is the last there is. Fails the test when
  // the wait ends first. `from`: the screen before the output from that offset on.
  static Terminal screen_when(PtyProcess& console,
                              const std::function<bool(const Terminal&)>& shown,
                              const Terminal& before = Terminal(kScreenRows, kScreenColumns),
                              std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + kExtrasWait;
    while (true) {
      EXPECT_TRUE(console.wait_until_idle(kExtrasWait));
      Terminal terminal = before;
      terminal.feed(std::string_view(console.output()).substr(from));
      if (shown(terminal)) return terminal;
      if (std::chrono::steady_clock::now() >= deadline) {
        ADD_FAILURE() << "the screen never showed what was waited for:\n"
                      << join(terminal.all_rows());
        return terminal;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The screen once the line being edited reads `line` (a hint shown included).
  static Terminal screen_with_line(PtyProcess& console, std::string_view line) {
    return screen_when(console, [line](const Terminal& t) { return edited_line(t) == line; });
  }

  // Waits for the next prompt after a statement was entered.
  static void wait_for_statement(PtyProcess& console) {
    EXPECT_TRUE(console.wait_for("start executing statement", kExtrasWait)) << console.output();
    EXPECT_TRUE(console.wait_for(kStatusPrompt, kExtrasWait)) << console.output();
  }

  // Empties the line (Ctrl+E, Ctrl+U: keys, taken in order, unlike Ctrl+C's signal) and ends the
  // console by end of input.
  static ProcessResult end_console(PtyProcess& console) {
    console.type("\x05\x15\x04");
    return console.wait_exit(kExtrasWait);
  }

  static std::string join(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += row + "\n";
    return text;
  }
};

}  // namespace zembrova::testing
