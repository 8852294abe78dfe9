// The interactive console end to end: the real binary against the stand-in server, typed at on a
// pseudo-terminal and fed through a pipe.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/pty.h"
#include "support/standin.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using namespace std::chrono_literals;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::PtyProcess;
using testing::StandinServer;
using testing::TempDir;

constexpr auto kWait = 10s;

// Every statement succeeds with a one-cell table.
constexpr std::string_view kAnswerAll = R"({"statements": [{"pattern": "[\\s\\S]*", "batches": [
  {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

constexpr std::string_view kTable = "+---+\n| x |\n+===+\n| 1 |\n+---+\n";

std::string login_lines(const StandinServer& server) {
  return "connect to db http://" + server.endpoint() +
         "\nWelcome to Zembrova\nCurrent Graph is: None\n";
}

// The output with timings and clock readings replaced by fixed texts.
std::string without_timings(const std::string& text) {
  static const std::regex spends("spends: [0-9]+ms");
  static const std::regex clock(R"(tv_sec: [0-9]+, tv_nsec: [0-9]+)");
  return std::regex_replace(std::regex_replace(text, spends, "spends: Tms"), clock,
                            "tv_sec: S, tv_nsec: N");
}

// The result block of one successful statement.
std::string result_block(std::string_view echo) {
  std::string block;
  if (!echo.empty()) block = "start executing statement: " + std::string(echo) + "\n";
  return block + std::string(kTable) +
         "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n";
}

// What a terminal user reads: line ends without carriage returns, and without the switching of
// bracketed paste mode around each read.
std::string screen_text(const std::string& raw) {
  static const std::regex noise("\r|\x1b\\[\\?2004[hl]");
  return without_timings(std::regex_replace(raw, noise, ""));
}

std::vector<std::string> statements_sent(const StandinServer& server) {
  std::vector<std::string> statements;
  for (const auto& request : server.requests("Query")) {
    statements.push_back(request["request"].value("statement", ""));
  }
  return statements;
}

class InteractiveTest : public ::testing::Test {
 protected:
  // Starts the console for `server` on a terminal of type `term`, with HOME and the working
  // directory in a fresh directory (so no configuration file is found).
  // `extra` arguments follow the login options.
  std::unique_ptr<PtyProcess> start_console(const StandinServer& server,
                                            const std::string& term = "dumb",
                                            const std::vector<std::string>& extra = {}) {
    std::string failure;
    auto console = PtyProcess::start(ZEMBROVA_CLIENT_BINARY, arguments(server, extra),
                                     options(term), &failure);
    EXPECT_TRUE(console) << failure;
    return console;
  }

  ProcessResult run_piped(const StandinServer& server, std::string input) {
    ProcessOptions piped = options("dumb");
    piped.stdin_text = std::move(input);
    piped.timeout = 30s;
    return testing::run_process(ZEMBROVA_CLIENT_BINARY, arguments(server), piped);
  }

  std::string history() const { return home_.read_file(".zembrova.history"); }

  TempDir home_;

 private:
  static std::vector<std::string> arguments(const StandinServer& server,
                                            const std::vector<std::string>& extra = {}) {
    std::vector<std::string> all = {"-u", "root", "-p", "pw", "-e", server.endpoint()};
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  }
  ProcessOptions options(const std::string& term) const {
    ProcessOptions options;
    options.env = {{"HOME", home_.path().string()}, {"TERM", term}};
    options.working_directory = home_.path().string();
    return options;
  }
};

// Types each line once the editor prompt for it is shown.
void type_lines(PtyProcess& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    ASSERT_TRUE(console.wait_for(">> ", kWait)) << console.output();
    console.type(line + "\r");
  }
}

TEST_F(InteractiveTest, MultiLineStatementShowsOneStatusPromptAndAnEditorPromptPerLine) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  type_lines(*console, {"MATCH (n)", "", "   ", "RETURN n;  ", "  quit  "});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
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
  console->type("\x1b[200~A;\nB;\x1b[201~");
  console->type("\r");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(statements_sent(server), (std::vector<std::string>{"A", "B;"}));
  EXPECT_EQ(history(), "#V2\nA;\\nB;\n");
}

TEST_F(InteractiveTest, HistoryFromAnEarlierRunIsReachedWithTheArrowKeys) {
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
  console->type("\x1b[A\x1b[A\x1b[A");  // past the oldest entry: stays there
  console->type("\r");
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(statements_sent(server),
            (std::vector<std::string>{"MATCH (n)\nRETURN n;", "RETURN 1;"}));
  // The repeated newest entry is not stored twice.
  EXPECT_EQ(history(), "#V2\nRETURN 1;\nMATCH (n)\\nRETURN n;\nRETURN 1;\n");
}

constexpr std::string_view kReconnectScenario = R"({
  "logins": [{"success": true, "session_id": "s1", "graph_id": 1},
             {"success": true, "session_id": "s2", "graph_id": 2},
             {"success": true, "session_id": "s3", "graph_id": 3}],
  "statements": [
    {"statement": "LOST;", "executions": [
      [{"error": {"code": 2, "message": "Session not found."}}],
      [{"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]]},
    {"statement": "KILLED;", "batches": [
      {"error": {"code": 2, "message": "The current session has been killed."}}]}]})";

TEST_F(InteractiveTest, LostAndKilledSessionsLogInAgain) {
  StandinServer server(kReconnectScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  type_lines(*console, {"LOST;"});
  ASSERT_TRUE(console->wait_for("root@zembrova [2]> ", kWait)) << console->output();
  type_lines(*console, {"KILLED;"});
  ASSERT_TRUE(console->wait_for("root@zembrova [3]> ", kWait)) << console->output();
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  const std::string lost_error = "error: Session not found.\n";
  const std::string killed_error = "error: The current session has been killed.\n";
  EXPECT_EQ(screen_text(result.out),
            login_lines(server) +
                "root@zembrova [1]> >> LOST;\nstart executing statement: LOST;\n" + lost_error +
                "try again...\n" + login_lines(server) + result_block("LOST;") +
                "root@zembrova [2]> >> KILLED;\nstart executing statement: KILLED;\n" +
                killed_error + "Attempting to reconnect...\n" + login_lines(server) +
                "root@zembrova [3]> >> quit\nbye, \"root\"!\n");
  std::vector<std::string> sessions;
  for (const auto& request : server.requests("Query")) {
    sessions.push_back(request["request"]["session_id"]);
  }
  EXPECT_EQ(statements_sent(server), (std::vector<std::string>{"LOST;", "LOST;", "KILLED;"}));
  EXPECT_EQ(sessions, (std::vector<std::string>{"s1", "s2", "s2"}));
  ASSERT_EQ(server.requests("Logout").size(), 1u);
  EXPECT_EQ(server.requests("Logout")[0]["request"]["session_id"], "s3");
}

TEST_F(InteractiveTest, FailedReloginEndsTheConsoleWithItsError) {
  StandinServer server(R"({
    "logins": [{"success": true, "session_id": "s1", "graph_id": 1},
               {"success": false, "session_id": "s2"}],
    "statements": [{"pattern": "[\\s\\S]*", "batches": [
      {"error": {"code": 2, "message": "Session not found."}}]}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  type_lines(*console, {"A;\x1b[200~\n\x1b[201~B;"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_TRUE(screen_text(result.out)
                  .ends_with("try again...\nconnect to db http://" + server.endpoint() +
                             "\nError: AuthError(\"Authentication failed!\")\n"))
      << result.out;
  EXPECT_EQ(statements_sent(server), std::vector<std::string>{"A"});
  EXPECT_TRUE(server.requests("Logout").empty());
}

TEST_F(InteractiveTest, ProceduresAreDefinedAndCalledInTheConsole) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  type_lines(*console, {"create proc p1 begin", "match (n) return 'ann'; return 2;",
                        "call proc p1;", "quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(screen_text(result.out),
            login_lines(server) +
                "root@zembrova [1]> >> create proc p1 begin\n>> match (n) return 'ann'; return 2;\n"
                "Create proc 'P1' successfully\n"
                "root@zembrova [1]> >> call proc p1;\n" +
                result_block("") + result_block("") +
                "proc 'CALL PROC P1;' executed successfully\n"
                "root@zembrova [1]> >> quit\nbye, \"root\"!\n");
  EXPECT_EQ(statements_sent(server),
            (std::vector<std::string>{"MATCH (N) RETURN 'ANN'", "RETURN 2"}));
}

// Piped standard input: the status prompt before each statement, no editor prompt, a last
// statement without ";" dropped, and a logout at the end of the input.
TEST_F(InteractiveTest, PipedStatementsRunLikeTypedOnes) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  ProcessResult result = run_piped(server,
                                   "MATCH (n)\n"
                                   "RETURN n;\n"
                                   "\n"
                                   "A;\n"
                                   "create proc p1 begin RETURN 1; end;\n"
                                   "call proc p1;\n"
                                   "call proc p1 ;\n"
                                   "call proc nope;\n"
                                   "create proc begin x; end;\n"
                                   "create proc a begin x; end; create proc b begin y; end;\n"
                                   "create proc p2 beginend;\n"
                                   "QUIT\n"
                                   "RETURN 2");

  ASSERT_EQ(result.exit_code, 0) << result.describe();
  const std::string prompt = "root@zembrova [1]> ";
  EXPECT_EQ(without_timings(result.out),
            login_lines(server) + prompt + result_block("MATCH (n)\nRETURN n;") + prompt +
                result_block("A;") + prompt + "Create proc 'P1' successfully\n" + prompt +
                result_block("") + "proc 'CALL PROC P1;' executed successfully\n" + prompt +
                "Attention: invalid call proc CALL PROC P1 ;\n"
                "proc CALL PROC P1 ; executed fail\n" +
                prompt + "proc CALL PROC NOPE; executed fail\n" + prompt +
                "Attention: invalid proc name [\"CREATE\", \"PROC\"]\n" + prompt +
                "Attention: Create proc_name ...\n" + prompt + "Attention: proc body is empty\n" +
                prompt);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(statements_sent(server),
            (std::vector<std::string>{"MATCH (n)\nRETURN n;", "A;", "RETURN 1"}));
  EXPECT_EQ(server.requests("Logout").size(), 1u);
}

TEST_F(InteractiveTest, PipedQuitEndsWithTheFarewell) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  ProcessResult result = run_piped(server, "quit\nRETURN 1;\n");

  ASSERT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.out, login_lines(server) + "root@zembrova [1]> bye, \"root\"!\n");
  EXPECT_TRUE(statements_sent(server).empty());
  EXPECT_EQ(server.requests("Logout").size(), 1u);
}

// While the server is away gRPC backs off longer and longer between its connection attempts; a
// statement typed once it is back must reach it rather than fail until the backoff ends.
TEST_F(InteractiveTest, StatementAfterAServerRestartReachesTheNewServer) {
  auto server = std::make_unique<StandinServer>(kAnswerAll);
  ASSERT_TRUE(server->ok()) << server->failure();
  const int port = server->port();
  auto console = start_console(*server);
  ASSERT_TRUE(console);
  type_lines(*console, {"RETURN 1;"});
  ASSERT_TRUE(console->wait_for("total rows 1", kWait)) << console->output();
  server->stop();
  type_lines(*console, {"RETURN 2;"});
  ASSERT_TRUE(console->wait_for("error: ", kWait)) << console->output();
  // Past the first reconnect attempts, so that the next one is seconds away.
  std::this_thread::sleep_for(2800ms);
  server = std::make_unique<StandinServer>(kAnswerAll, std::nullopt, port);
  ASSERT_TRUE(server->ok()) << server->failure();
  type_lines(*console, {"RETURN 3;"});
  ASSERT_TRUE(console->wait_for("start executing statement: RETURN 3;", kWait));
  ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  const std::string screen = screen_text(result.out);
  EXPECT_NE(screen.find(result_block("RETURN 3;")), std::string::npos) << screen;
  EXPECT_EQ(statements_sent(*server), std::vector<std::string>{"RETURN 3;"});
}

// The server goes away while the console waits at its prompt, shut down (it says so with a
// GOAWAY) or killed. Nothing reads the connection meanwhile, so it still looks ready: the first
// statement after it must still find it lost, try it again and fail in the words of every later
// statement, rather than with what the dead connection made of the call.
TEST_F(InteractiveTest, StatementsAfterTheServerHasGoneFindItNotReady) {
  for (int stop_signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(stop_signal));
    StandinServer server(kAnswerAll);
    ASSERT_TRUE(server.ok()) << server.failure();
    // A connection that failed again is waited for up to the connect timeout: keep it short.
    auto console = start_console(server, "dumb", {"--connect-timeout", "1"});
    ASSERT_TRUE(console);
    type_lines(*console, {"RETURN 1;"});
    ASSERT_TRUE(console->wait_for("root@zembrova [1]> ", kWait)) << console->output();
    server.stop(stop_signal);
    type_lines(*console, {"RETURN 2;", "RETURN 3;", "quit"});
    ProcessResult result = console->wait_exit(kWait);

    EXPECT_EQ(result.exit_code, 0) << result.out;
    const std::string not_ready = "error: Service was not ready: transport error\n";
    EXPECT_EQ(
        screen_text(result.out),
        login_lines(server) + "root@zembrova [1]> >> RETURN 1;\n" + result_block("RETURN 1;") +
            "root@zembrova [1]> >> RETURN 2;\nstart executing statement: RETURN 2;\n" + not_ready +
            "root@zembrova [1]> >> RETURN 3;\nstart executing statement: RETURN 3;\n" + not_ready +
            "root@zembrova [1]> >> quit\nbye, \"root\"!\n");
    EXPECT_EQ(statements_sent(server), std::vector<std::string>{"RETURN 1;"});
  }
}

// Linking the history file to a device is how users keep no history, or how a mistake looks.
TEST_F(InteractiveTest, HistoryFileLinkedToADevice) {
  struct Case {
    std::string device;
    std::string err;
  };
  const std::string path = (home_.path() / ".zembrova.history").string();
  const std::vector<Case> cases = {
      {"/dev/null", ""},
      {"/dev/zero",
       "Attention: the history file " + path + " is not loaded: it is not a text file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    std::filesystem::remove(path);
    std::filesystem::create_symlink(c.device, path);
    StandinServer server(kAnswerAll);
    ASSERT_TRUE(server.ok()) << server.failure();
    ProcessResult result = run_piped(server, "RETURN 1;\nRETURN 2;\n");

    EXPECT_EQ(result.exit_code, 0) << result.describe();
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(statements_sent(server), (std::vector<std::string>{"RETURN 1;", "RETURN 2;"}));
    EXPECT_TRUE(std::filesystem::is_character_file(path));
  }
}

TEST_F(InteractiveTest, HistoryThatCannotBeSavedStopsTheConsole) {
  StandinServer server(kAnswerAll);
  ASSERT_TRUE(server.ok()) << server.failure();
  // A directory where the history file should be cannot be written as a file.
  ASSERT_EQ(mkdir((home_.path() / ".zembrova.history").c_str(), 0700), 0);
  ProcessResult result = run_piped(server, "RETURN 1;\nRETURN 2;\n");

  EXPECT_EQ(result.exit_code, 1) << result.describe();
  EXPECT_EQ(result.err, "Error: IoError(\"cannot save the history file " + home_.path().string() +
                            "/.zembrova.history: Is a directory\")\n");
  EXPECT_TRUE(statements_sent(server).empty());
}

}  // namespace
}  // namespace zembrova
