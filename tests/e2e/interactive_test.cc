// The interactive console end to end at the keyboard: prompts, quitting, signals, pasting and
// the history keys.

#include "e2e/interactive_console.h"

namespace zembrova {
namespace {

using namespace interactive_testing;

TEST_F(InteractiveTest, MultiLineStatementShowsOneStatusPromptAndAnEditorPromptPerLine) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  // The first line has no ";", so the statement stays open through the empty line and the blank
  // one until "RETURN n;". The spaces around "quit" check that they do not stop it from being
  // recognised.
  type_lines(*console, {"MATCH (n)", "", "   ", "RETURN n;  ", "  quit  "});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  // The three spaces of the blank line belong to the statement, but the two after the ";" do not.
  // The screen below still shows both, because it repeats what was typed.
  const std::string statement = "MATCH (n)\n\n   \nRETURN n;";
  EXPECT_EQ(screen_text(result.out),
            login_lines(server) + "root@zembrova [1]> >> MATCH (n)\n>> \n>>    \n>> RETURN n;  \n" +
                result_block(statement) + "root@zembrova [1]> >>   quit  \nbye, \"root\"!\n");
  EXPECT_EQ(statements_sent(server), std::vector<std::string>{statement});
  EXPECT_EQ(server.requests("Logout").size(), 1u);

  // The statement is one history entry; "quit" is never stored.
  EXPECT_EQ(history(), "#V2\nMATCH (n)\\n\\n   \\nRETURN n;\n");
  struct stat info {};
  ASSERT_EQ(stat((home_.path() / ".zembrova.history").c_str(), &info), 0);
  // The mask leaves the permission bits without the file type: the owner may read and write,
  // nobody else may do anything.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(InteractiveTest, EditorPromptReplacesTheStatusPromptOnACapableTerminal) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, "xterm");
  ASSERT_TRUE(console);
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  // The carriage return moves to the start of the line and ESC [K erases it, so the editor prompt
  // is drawn over the status prompt. This needs the raw output, as screen_text would remove the
  // carriage return.
  EXPECT_NE(result.out.find("root@zembrova [1]> \r\x1b[K"), std::string::npos) << result.out;
}

TEST_F(InteractiveTest, OnlyExactQuitEndsTheConsole) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  // QUIT, exit and a quit after an unfinished line all wait for more input; quit; and exit; are
  // statements for the server.
  type_lines(*console,
             {"QUIT", "quit", ";", "quit;", "exit", ";", "MATCH (n)", "quit", ";", "quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  // "QUIT" opens a statement, so the "quit" after it is merely its second line and ";" completes
  // it. Only the last "quit" in the list is typed with no statement open, and it ends the session.
  EXPECT_EQ(statements_sent(server),
            (std::vector<std::string>{"QUIT\nquit\n;", "quit;", "exit\n;", "MATCH (n)\nquit\n;"}));
  EXPECT_TRUE(screen_text(result.out).ends_with(">> quit\nbye, \"root\"!\n")) << result.out;
  EXPECT_EQ(server.requests("Logout").size(), 1u);
}

TEST_F(InteractiveTest, EndOfInputAndInterruptLogOutSilently) {
  for (std::string key : {"\x04", "\x03"}) {
    SCOPED_TRACE(key == "\x04" ? "Ctrl+D" : "Ctrl+C");
    StandinServer server(kAnswerAll);
    ASSERT_TRUE(server.ok()) << server.failure();
    auto console = start_console(server);
    ASSERT_TRUE(console);
    type_lines(*console, {"MATCH (n)"});
    ASSERT_TRUE(console->wait_for(">> ", kWait));
    ASSERT_TRUE(console->wait_until_polling(kWait));
    console->type(key);
    ProcessResult result = console->wait_exit(kWait);

    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(screen_text(result.out),
              login_lines(server) + "root@zembrova [1]> >> MATCH (n)\n>> \n");
    EXPECT_TRUE(statements_sent(server).empty());
    ASSERT_EQ(server.requests("Logout").size(), 1u);
    EXPECT_EQ(server.requests("Logout")[0]["request"]["session_id"], "standin-session");
  }
}

// True only when line buffering (ICANON) and echo are both off. Either one switched on makes it
// false.
bool editor_modes(const termios& modes) { return (modes.c_lflag & (ICANON | ECHO)) == 0; }

// Stopped with the stop key and resumed by a shell, which sets its own terminal modes before it
// continues the console: the editor takes the terminal back and redraws the line. (The console's
// process group has no shell, so the kernel does not really stop it; the test plays the shell.)
TEST_F(InteractiveTest, StopAndContinueGiveTheEditorItsTerminalBack) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, "xterm");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(">> ", kWait));
  console->type("RETURN 1");
  ASSERT_TRUE(console->wait_for("RETURN 1", kWait));
  ASSERT_TRUE(console->wait_until_polling(kWait));
  console->type("\x1a");
  ASSERT_TRUE(console->wait_for("^Z", kWait)) << console->output();
  ASSERT_TRUE(console->wait_for(">> RETURN 1", kWait)) << console->output();

  termios shell_modes = console->modes();
  shell_modes.c_lflag |= ICANON | ECHO;
  console->set_modes(shell_modes);
  ASSERT_TRUE(console->wait_until_polling(kWait));
  ASSERT_EQ(kill(console->pid(), SIGCONT), 0);
  ASSERT_TRUE(console->wait_for(">> RETURN 1", kWait)) << console->output();
  EXPECT_TRUE(editor_modes(console->modes()));

  console->type(";\r");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(statements_sent(server), std::vector<std::string>{"RETURN 1;"});
}

// An ending signal comes from outside (kill, a closed terminal) or from the quit key, which the
// terminal turns into SIGQUIT while it generates signals (ISIG, which the editor keeps on).
struct EndingSignal {
  int number;
  std::string key;  // typed to send the signal; empty: sent with kill
};

TEST_F(InteractiveTest, TerminatingSignalAtThePromptRestoresTheTerminal) {
  for (const EndingSignal& ending :
       {EndingSignal{SIGTERM, ""}, EndingSignal{SIGHUP, ""}, EndingSignal{SIGQUIT, "\x1c"}}) {
    SCOPED_TRACE(strsignal(ending.number));
    StandinServer server(kAnswerAll);
    ASSERT_TRUE(server.ok()) << server.failure();
    auto console = start_console(server, "xterm");
    ASSERT_TRUE(console);
    ASSERT_TRUE(console->wait_for(">> ", kWait));
    console->type("MATCH");
    ASSERT_TRUE(console->wait_for("MATCH", kWait));
    ASSERT_TRUE(editor_modes(console->modes()));
    ASSERT_TRUE(console->wait_until_polling(kWait));
    if (ending.key.empty()) {
      ASSERT_EQ(kill(console->pid(), ending.number), 0);
    } else {
      ASSERT_NE(console->modes().c_lflag & ISIG, 0u);
      console->type(ending.key);
    }
    ProcessResult result = console->wait_exit(kWait);

    EXPECT_EQ(result.signal, ending.number) << result.out;
    EXPECT_FALSE(editor_modes(console->modes()));
    // Bracketed paste was switched off after it was last switched on.
    const std::size_t on = result.out.rfind("\x1b[?2004h");
    const std::size_t off = result.out.rfind("\x1b[?2004l");
    ASSERT_NE(on, std::string::npos) << result.out;
    EXPECT_TRUE(off != std::string::npos && off > on) << result.out;
  }
}

// A signal ignored when the console starts (nohup ignores SIGHUP, some job launchers SIGQUIT)
// stays ignored while a line is read: the console goes on and ends as the user asks.
TEST_F(InteractiveTest, SignalIgnoredAtStartStaysIgnoredAtThePrompt) {
  for (const EndingSignal& ending : {EndingSignal{SIGHUP, ""}, EndingSignal{SIGQUIT, "\x1c"}}) {
    SCOPED_TRACE(strsignal(ending.number));
    StandinServer server(kAnswerAll);
    ASSERT_TRUE(server.ok()) << server.failure();
    // The console inherits the ignored signal from the test program.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(sigaction(ending.number, &ignore, &previous), 0);
    auto console = start_console(server, "xterm");
    sigaction(ending.number, &previous, nullptr);
    ASSERT_TRUE(console);
    ASSERT_TRUE(console->wait_for(">> ", kWait));
    // Both the signal and the line are taken before the console reads on; the signal is
    // delivered (or dropped) before kill returns, or as the terminal reads the key.
    if (ending.key.empty()) {
      ASSERT_EQ(kill(console->pid(), ending.number), 0);
    } else {
      console->type(ending.key);
    }
    console->type("quit\r");
    ProcessResult result = console->wait_exit(kWait);

    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_TRUE(screen_text(result.out).ends_with("bye, \"root\"!\n")) << result.out;
  }
}

TEST_F(InteractiveTest, PastedBlockRunsStatementByStatement) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, "xterm");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(">> ", kWait));
  // ESC [200~ and ESC [201~ enclose pasted text. The line feed between them is part of the text
  // and not an Enter key, so nothing runs until the carriage return that follows.
  console->type("\x1b[200~A;\nB;\x1b[201~");
  console->type("\r");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  // The ";" between the two statements is taken as a separator and not sent, while the last one
  // keeps its own. The history holds the block as one entry.
  EXPECT_EQ(statements_sent(server), (std::vector<std::string>{"A", "B;"}));
  EXPECT_EQ(history(), "#V2\nA;\\nB;\n");
}

TEST_F(InteractiveTest, HistoryFromAnEarlierRunIsReachedWithTheArrowKeys) {
  // Written before the console starts, in the format described at history(). The second entry has
  // two lines.
  home_.write_file(".zembrova.history", "#V2\nRETURN 1;\nMATCH (n)\\nRETURN n;\n");
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(">> ", kWait));
  console->type("\x1b[A");  // the newest entry
  console->type("\r");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  ASSERT_TRUE(console->wait_for(">> ", kWait));
  // Running the newest entry again added nothing, so there are still two: the first key shows
  // MATCH, the second RETURN 1;, and the third has nowhere to go.
  console->type("\x1b[A\x1b[A\x1b[A");  // past the oldest entry: stays there
  console->type("\r");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  // An entry is compared with the newest one only. Running MATCH again stores nothing, but RETURN
  // 1; is appended although an older copy exists, so the file ends with three entries.
  EXPECT_EQ(statements_sent(server),
            (std::vector<std::string>{"MATCH (n)\nRETURN n;", "RETURN 1;"}));
  // The repeated newest entry is not stored twice.
  EXPECT_EQ(history(), "#V2\nRETURN 1;\nMATCH (n)\\nRETURN n;\nRETURN 1;\n");
}

}  // namespace
}  // namespace zembrova
