// "\e" with the interactive extras on, on a pseudo-terminal: a shell script stands in for the
// user's editor.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova {
namespace {

using testing::kExtrasScenario;
using testing::kExtrasWait;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::queries_seen;
using testing::screen_of;
using testing::StandinServer;

class EditTest : public testing::ExtrasConsole {
 protected:
  // The editor is `body`, a shell script run with the file to edit as $1 (and itself as $0);
  // the console makes that file in a folder of its own.
  void use_editor(std::string_view body) {
    editor_ = "sh " + scripts_.write_file("editor.sh", body).string();
    env_["VISUAL"] = std::nullopt;
    env_["EDITOR"] = editor_;
    env_["TMPDIR"] = edits_.path().string();
  }

  // Types each line once the prompt before it has been shown.
  static void type_lines(testing::PtyProcess& console, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      ASSERT_TRUE(console.wait_for(kStatusPrompt, kExtrasWait)) << console.output();
      console.type(line + "\r");
    }
  }

  bool edits_left() const { return !std::filesystem::is_empty(edits_.path()); }

  std::string editor_;
  testing::TempDir scripts_;
  testing::TempDir edits_;
};

// The statement the editor saved is kept as a typed one is: in the history file, for the next
// "\e" to open, and for the line editor to recall (Ctrl+P).
TEST_F(EditTest, TheEditedStatementIsKeptInTheHistory) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  // Records the text it was given, then appends a "1" to the number, between blanks the console
  // trims.
  use_editor(R"(opened="$(dirname "$0")/opened"
cat "$1" >> "$opened"
echo >> "$opened"
next="$(tr -d ';' < "$1")1;"
printf ' \t%s\n\n' "$next" > "$1"
)");
  auto console = start_console(server);
  ASSERT_TRUE(console);
  type_lines(*console, {"RETURN 1;", "\\e", "\\e", "\x10", "quit"});
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(scripts_.read_file("opened"), "RETURN 1;\nRETURN 11;\n");
  EXPECT_EQ(queries_seen(server),
            (std::vector<std::string>{"RETURN 1;", "RETURN 11;", "RETURN 111;", "RETURN 111;"}));
  EXPECT_EQ(history(), "#V2\nRETURN 1;\n\\\\e\nRETURN 11;\n\\\\e\nRETURN 111;\n");
  EXPECT_FALSE(edits_left());
}

// However the editor ends, the terminal has its modes back and the next line is read as
// typed: an editor that fails runs nothing, also in a console started with SIGCHLD ignored
// (where a status could no longer be waited for), one ended by a signal leaves the alternate
// screen as well, and a saved file past the bound of statement files is refused unread.
TEST_F(EditTest, OnlyAStatementSavedWithSuccessRuns) {
  struct Case {
    std::string name;
    std::string editor;  // each writes "RETURN 9;" first
    std::vector<int> ignored_signals;
    bool runs;
    // What the terminal shows between "\e" and the next prompt: a regular expression, with
    // EDITOR for the editor's command.
    std::string shown;
  };
  const std::string failed = "\\\\e: the editor EDITOR failed\n";
  const std::vector<Case> cases = {
      {"exit 1", "exit 1", {}, false, failed},
      {"exit 1, SIGCHLD ignored", "exit 1", {SIGCHLD}, false, failed},
      {"exit 0, SIGCHLD ignored",
       "exit 0",
       {SIGCHLD},
       true,
       "start executing statement: RETURN 9;\n[^\x1b]*"},
      // The shell reports the editor's end on the screen the editor left.
      {"killed in raw mode",
       "stty raw -echo\nprintf '\\033[?1049h'\nkill -KILL $$",
       {},
       false,
       "\x1b\\[\\?1049h[^\x1b]*\x1b\\[\\?1049l" + failed},
      // Ctrl+C in an editor that takes it as a signal: the whole process group gets it.
      {"ended by Ctrl+C", "kill -INT 0", {}, false, "[^\x1b]*\x1b\\[\\?1049l" + failed},
      {"larger than the bound",
       "truncate -s 1073741825 \"$1\"",
       {},
       false,
       "\\\\e: could not read file: the file .*/zembrova-edit-[^/]{6}\\.zql is larger than 1 "
       "GiB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandinServer server(kExtrasScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    std::filesystem::remove(home_.path() / ".zembrova.history");
    use_editor("printf 'RETURN 9;' > \"$1\"\n" + c.editor + "\n");
    // The screen below is read as readline draws the line itself.
    env_["ZEMBROVA_HIGHLIGHT"] = "off";
    env_["ZEMBROVA_HINTS"] = "off";
    ignored_signals_ = c.ignored_signals;
    auto console = start_console(server, {}, "xterm");
    ASSERT_TRUE(console);
    type_lines(*console, {"RETURN 1;", "\\e", "\\q"});
    ProcessResult result = console->wait_exit(kExtrasWait);

    EXPECT_EQ(result.exit_code, 0) << result.out;
    std::vector<std::string> sent = {"RETURN 1;"};
    std::string history = "#V2\nRETURN 1;\n\\\\e\n";
    if (c.runs) {
      sent.push_back("RETURN 9;");
      history += "RETURN 9;\n";
    }
    history += "\\\\q\n";
    EXPECT_EQ(queries_seen(server), sent);
    EXPECT_EQ(this->history(), history);
    // The line editor clears the line of each prompt first.
    const std::string screen = screen_of(result.out);
    const std::size_t edited = screen.find("\\e\n");
    ASSERT_NE(edited, std::string::npos) << screen;
    const std::size_t next_prompt = screen.find("\x1b[K" + std::string(kStatusPrompt), edited);
    const std::string shown = screen.substr(edited + 3, next_prompt - edited - 3);
    EXPECT_TRUE(std::regex_match(
        shown, std::regex(std::regex_replace(c.shown, std::regex("EDITOR"), editor_))))
        << shown;
    // The next read takes the next line.
    EXPECT_EQ(screen.substr(next_prompt),
              "\x1b[K" + std::string(kStatusPrompt) + "\\q\nbye, \"root\"!\n");
    const termios modes = console->modes();
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | ISIG), tcflag_t{ICANON | ECHO | ISIG});
    EXPECT_FALSE(edits_left());
  }
}

}  // namespace
}  // namespace zembrova
