// The interactive console end to end with its session: lost and killed sessions, procedures,
// piped statements, a server that restarts or goes, and history files that cannot be kept.

#include "e2e/interactive_console.h"
#include "support/port_keeper.h"

namespace zembrova {
namespace {

using namespace interactive_testing;
using testing::PortKeeper;
using testing::PortUse;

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
            (std::vector<std::string>{"match (n) return 'ann'", "return 2"}));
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
// statement typed once it is back must reach it rather than fail until the backoff ends. The
// port is held meanwhile, where the console's attempts fail at once and are counted.
TEST_F(InteractiveTest, StatementAfterAServerRestartReachesTheNewServer) {
  auto server = std::make_unique<StandinServer>(kAnswerAll, std::nullopt, 0, PortUse::kShared);
  ASSERT_TRUE(server->ok()) << server->failure();
  auto console = start_console(*server);
  ASSERT_TRUE(console);
  type_lines(*console, {"RETURN 1;"});
  ASSERT_TRUE(console->wait_for("total rows 1", kWait)) << console->output();
  // Taken once the console is connected, so that it is not what the console first reaches.
  PortKeeper keeper(server->port());
  ASSERT_TRUE(keeper.ok()) << keeper.failure();
  server->stop();
  type_lines(*console, {"RETURN 2;"});
  // The attempt of the statement, then two that gRPC makes after backing off: the next one is
  // then seconds away.
  ASSERT_TRUE(keeper.turn_away(3, kWait)) << keeper.failure() << console->output();
  ASSERT_TRUE(console->wait_for("error: ", kWait)) << console->output();
  server =
      std::make_unique<StandinServer>(kAnswerAll, std::nullopt, keeper.port(), PortUse::kShared);
  ASSERT_TRUE(server->ok()) << server->failure();
  keeper.release();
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

// A history file that cannot be written stops the console before the statement is sent; a FIFO
// that nothing reads is one, found without waiting for a reader, at the load and at the save.
TEST_F(InteractiveTest, HistoryThatCannotBeSavedStopsTheConsole) {
  const std::string path = (home_.path() / ".zembrova.history").string();
  struct Case {
    std::string name;
    int (*make)(const char* path);
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a directory", [](const char* at) { return mkdir(at, 0700); }, "Is a directory"},
      {"a FIFO", [](const char* at) { return mkfifo(at, 0600); }, "No such device or address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    ASSERT_EQ(c.make(path.c_str()), 0);
    StandinServer server(kAnswerAll);
    ASSERT_TRUE(server.ok()) << server.failure();
    ProcessResult result = run_piped(server, "RETURN 1;\nRETURN 2;\n");

    EXPECT_EQ(result.exit_code, 1) << result.describe();
    EXPECT_EQ(result.err,
              "Error: IoError(\"cannot save the history file " + path + ": " + c.reason + "\")\n");
    EXPECT_TRUE(statements_sent(server).empty());
  }
}

}  // namespace
}  // namespace zembrova
