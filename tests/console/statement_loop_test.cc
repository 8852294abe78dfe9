#include "console/statement_loop.h"

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "client/proc_manager.h"
#include "client/run_outcome.h"
#include "support/temp.h"

namespace zembrova::console {
namespace {

using Kind = ReadOutcome::Kind;

// Plays back a script of read outcomes and records the prompts and history entries it is given.
class ScriptedEditor : public LineEditor {
 public:
  explicit ScriptedEditor(std::vector<ReadOutcome> script)
      : script_(script.begin(), script.end()) {}

  ReadOutcome read_line(std::string_view prompt) override {
    prompts.emplace_back(prompt);
    if (script_.empty()) return {Kind::kEndOfInput, {}};
    ReadOutcome next = script_.front();
    script_.pop_front();
    return next;
  }
  void add_history(std::string_view entry) override { history.emplace_back(entry); }
  bool shows_prompt() const override { return prompting; }

  bool prompting = false;  // whether it stands for an editor that shows its prompts
  std::vector<std::string> prompts;
  std::vector<std::string> history;

 private:
  std::deque<ReadOutcome> script_;
};

ReadOutcome line(std::string text) { return {Kind::kLine, std::move(text)}; }

RunOutcome failed(ErrorKind kind, std::string message) {
  return RunOutcome::failed(ErrorCode(kind, std::move(message)));
}

// A server stand-in: every statement gets the next scripted outcome (success once they run out);
// the log records what the loop asked for.
class FakeConnection : public Connection {
 public:
  std::string_view user() const override { return "ann"; }
  std::uint32_t graph_id() const override { return graph_id_; }
  RunOutcome execute(std::string_view statement, bool no_echo) override {
    log.push_back((no_echo ? "quiet " : "run ") + std::string(statement));
    if (outcomes.empty()) return RunOutcome::finished();
    RunOutcome next = outcomes.front();
    outcomes.pop_front();
    return next;
  }
  Status reconnect() override {
    log.emplace_back("login");
    if (!login_works) return fail(ErrorKind::AuthError, "Authentication failed!");
    ++graph_id_;
    return {};
  }
  void logout() override { log.emplace_back("logout"); }

  std::deque<RunOutcome> outcomes;
  bool login_works = true;
  std::vector<std::string> log;

 private:
  std::uint32_t graph_id_ = 7;
};

class StatementLoopTest : public ::testing::Test {
 protected:
  Status run(std::vector<ReadOutcome> script, const LoopExtras& extras = {},
             bool prompting = false) {
    editor_ = std::make_unique<ScriptedEditor>(std::move(script));
    editor_->prompting = prompting;
    EntryRecorder entries(history_, *editor_, extras.on);
    return run_statement_loop(*editor_, entries, connection_, procedures_, out_, extras);
  }

  testing::TempDir dir_;
  History history_{(dir_.path() / "history").string()};
  FakeConnection connection_;
  ProcManager procedures_;
  std::ostringstream out_;
  std::unique_ptr<ScriptedEditor> editor_;
};

// Four lines are read, so ">> " appears four times, but the status prompt is printed twice: once
// for the three-line statement and once for "quit". The empty line inside the statement is kept,
// its trailing spaces are not, and "quit" does not enter the history.
TEST_F(StatementLoopTest, StatusPromptOncePerStatementEditorPromptPerLine) {
  ASSERT_TRUE(run({line("MATCH (n)"), line(""), line("RETURN n;  "), line(" quit ")}));
  EXPECT_EQ(out_.str(), "ann@zembrova [7]> ann@zembrova [7]> bye, \"ann\"!\n");
  EXPECT_EQ(editor_->prompts, std::vector<std::string>(4, ">> "));
  EXPECT_EQ(connection_.log, (std::vector<std::string>{"run MATCH (n)\n\nRETURN n;", "logout"}));
  EXPECT_EQ(editor_->history, std::vector<std::string>{"MATCH (n)\n\nRETURN n;"});
}

// The unfinished "MATCH (n)" is dropped, not sent, and no "bye" is printed.
TEST_F(StatementLoopTest, EndsWithLogoutOnEndOfInputAndInterrupt) {
  for (Kind ending : {Kind::kEndOfInput, Kind::kInterrupted}) {
    // The fixture is shared by both rounds, so the log and output of the first must be cleared.
    connection_.log.clear();
    out_.str("");
    ASSERT_TRUE(run({line("MATCH (n)"), {ending, {}}}));
    EXPECT_EQ(out_.str(), "ann@zembrova [7]> ");
    EXPECT_EQ(connection_.log, std::vector<std::string>{"logout"});
  }
}

// The loop returns success even here: the editor's error is printed, not passed to the caller.
TEST_F(StatementLoopTest, EditorErrorIsPrintedAndEndsWithoutLogout) {
  ASSERT_TRUE(run({{Kind::kError, R"(Io("Input/output error"))"}}));
  EXPECT_EQ(out_.str(), "ann@zembrova [7]> Error: Io(\"Input/output error\")\n");
  EXPECT_TRUE(connection_.log.empty());
}

// "A;\nB;" is cut at the ";" before the line feed, which is why A loses its semicolon and B keeps
// it. The file holds the block on one line, its line feed written as a backslash and an "n", and
// the repeated block appears once.
TEST_F(StatementLoopTest, PastedBlockRunsPieceByPieceAndIsSaved) {
  ASSERT_TRUE(run({line("A;\nB;"), line("A;\nB;")}));
  EXPECT_EQ(connection_.log,
            (std::vector<std::string>{"run A", "run B;", "run A", "run B;", "logout"}));
  EXPECT_EQ(dir_.read_file("history"), "#V2\nA;\\nB;\n");
}

TEST_F(StatementLoopTest, LostSessionLogsInAgainAndRunsThePieceOnceMore) {
  connection_.outcomes = {failed(ErrorKind::UnknownError, "Session not found."),
                          failed(ErrorKind::UnknownError, "Session not found.")};
  ASSERT_TRUE(run({line("A;\nB;")}));
  // The second failure of A gets no further reconnection; B still runs.
  EXPECT_EQ(connection_.log,
            (std::vector<std::string>{"run A", "login", "run A", "run B;", "logout"}));
  EXPECT_EQ(out_.str(), "ann@zembrova [7]> try again...\nann@zembrova [8]> ");
}

TEST_F(StatementLoopTest, KilledSessionLogsInAgainWithoutRunningThePieceAgain) {
  connection_.outcomes = {failed(ErrorKind::UnknownError, "The current session has been killed.")};
  ASSERT_TRUE(run({line("A;\nB;")}));
  EXPECT_EQ(connection_.log, (std::vector<std::string>{"run A", "login", "run B;", "logout"}));
  EXPECT_EQ(out_.str(), "ann@zembrova [7]> Attempting to reconnect...\nann@zembrova [8]> ");
}

TEST_F(StatementLoopTest, FailedReloginEndsTheLoopWithItsError) {
  connection_.outcomes = {failed(ErrorKind::UnknownError, "Session not found.")};
  connection_.login_works = false;
  Status status = run({line("A;\nB;"), line("C;")});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), ErrorCode(ErrorKind::AuthError, "Authentication failed!"));
  EXPECT_EQ(connection_.log, (std::vector<std::string>{"run A", "login"}));
}

TEST_F(StatementLoopTest, OtherFailuresAreLeftToTheStatement) {
  connection_.outcomes = {failed(ErrorKind::InvalidStatement, "Session lost")};
  ASSERT_TRUE(run({line("A;\nB;")}));
  EXPECT_EQ(connection_.log, (std::vector<std::string>{"run A", "run B;", "logout"}));
}

TEST_F(StatementLoopTest, ProceduresAreDefinedLocallyAndCalledQuietly) {
  connection_.outcomes = {RunOutcome::finished(), RunOutcome::finished(),
                          failed(ErrorKind::InvalidStatement, "bad")};
  ASSERT_TRUE(run({line("create proc p begin match (n:Person) return 'ann'; return 1; end;"),
                   line("call proc p;"), line("CALL PROC P;"), line("quit")}));
  EXPECT_EQ(connection_.log,
            (std::vector<std::string>{"quiet match (n:Person) return 'ann'", "quiet return 1",
                                      "quiet match (n:Person) return 'ann'", "quiet return 1",
                                      "logout"}));
  EXPECT_EQ(out_.str(),
            "ann@zembrova [7]> Create proc 'P' successfully\n"
            "ann@zembrova [7]> proc 'CALL PROC P;' executed successfully\n"
            "ann@zembrova [7]> proc 'CALL PROC P;' failed: 1 of 2 statements failed\n"
            "ann@zembrova [7]> bye, \"ann\"!\n");
}

// A ";" at the end of a line inside an open string does not end the statement, and a ";" with
// a line feed inside it does not cut it; a statement whose procedure words are in a string goes
// to the server.
TEST_F(StatementLoopTest, SemicolonsInStringsNeitherEndNorCutStatements) {
  ASSERT_TRUE(run({line("RETURN 'a;"), line("b';"), line("MATCH (n) WHERE n.note = 'call proc x;'"),
                   line("RETURN n;")}));
  EXPECT_EQ(connection_.log,
            (std::vector<std::string>{"run RETURN 'a;\nb';",
                                      "run MATCH (n) WHERE n.note = 'call proc x;'\nRETURN n;",
                                      "logout"}));
  EXPECT_EQ(editor_->prompts, std::vector<std::string>(5, ">> "));
}

TEST_F(StatementLoopTest, HistorySaveFailureStopsTheLoop) {
  // The directory "absent" is never created, so saving the history there has to fail.
  history_ = History((dir_.path() / "absent" / "history").string());
  Status status = run({line("A;"), line("B;")});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().kind(), ErrorKind::IoError);
  // Saving comes before running: with the save failed, not even A is sent, nor a logout.
  EXPECT_TRUE(connection_.log.empty());
}

// The server's texts for a lost and a killed session, looked for in the whole display text, the
// kind's prefix and suffix included, whatever the kind.
TEST(SessionTroubleTest, TheServerTextsDecide) {
  struct Case {
    ErrorCode error;
    SessionTrouble expected;
  };
  const Case cases[] = {
      {ErrorCode(ErrorKind::UnknownError, "Session not found."), SessionTrouble::kLost},
      {ErrorCode(ErrorKind::GrpcStatusError, "Code = 2, message = Session not found."),
       SessionTrouble::kLost},
      // The kind's suffix completes the text.
      {ErrorCode(ErrorKind::UnknownError, "Session not found"), SessionTrouble::kLost},
      {ErrorCode(ErrorKind::UnknownError, "The current session has been killed."),
       SessionTrouble::kKilled},
      {ErrorCode(ErrorKind::InvalidStatement, "The current session has been killed"),
       SessionTrouble::kKilled},
      // Both texts: the lost session is taken.
      {ErrorCode(ErrorKind::UnknownError,
                 "The current session has been killed. Session not found."),
       SessionTrouble::kLost},
      {ErrorCode(ErrorKind::InvalidStatement, "Session lost"), SessionTrouble::kNone},
      {ErrorCode(ErrorKind::UnknownError, "session not found."), SessionTrouble::kNone},
      {ErrorCode(ErrorKind::UnknownError, "The current session has been"), SessionTrouble::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(session_trouble(c.error), c.expected) << c.error.debug();
  }
}

// With the extras on, an editor that shows prompts shows the status prompt on a statement's
// first line; Ctrl+C drops the statement being typed and the loop reads on; a command line is
// stored and run, and never sent.
TEST_F(StatementLoopTest, ExtrasDropInterruptedStatementsAndRunCommands) {
  std::vector<std::string> commands;
  LoopExtras extras;
  extras.on = true;
  extras.run_command = [&commands](std::string_view command) {
    commands.emplace_back(command);
    return command == "\\q";
  };
  ASSERT_TRUE(run({line("MATCH (n)"),
                   {Kind::kInterrupted, {}},
                   line("  \\x on "),
                   line("RETURN"),
                   line("1;"),
                   line("\\q")},
                  extras, /*prompting=*/true));
  EXPECT_EQ(out_.str(), "bye, \"ann\"!\n");
  EXPECT_EQ(editor_->prompts,
            (std::vector<std::string>{"ann@zembrova [7]> ", "-> ", "ann@zembrova [7]> ",
                                      "ann@zembrova [7]> ", "-> ", "ann@zembrova [7]> "}));
  EXPECT_EQ(commands, (std::vector<std::string>{"\\x on", "\\q"}));
  EXPECT_EQ(connection_.log, (std::vector<std::string>{"run RETURN\n1;", "logout"}));
  EXPECT_EQ(editor_->history, (std::vector<std::string>{"\\x on", "RETURN\n1;", "\\q"}));
}

// A cancelled statement ends its entry: the pieces after it and the rest of a procedure do not
// run, and the loop goes on.
TEST_F(StatementLoopTest, CancelledStatementEndsItsEntry) {
  LoopExtras extras;
  extras.on = true;
  connection_.outcomes = {RunOutcome::cancelled(), RunOutcome::finished(), RunOutcome::cancelled()};
  ASSERT_TRUE(run(
      {line("A;\nB;"), line("C;"), line("CREATE PROC p BEGIN X; Y; END;"), line("CALL PROC p;")},
      extras));
  EXPECT_EQ(connection_.log, (std::vector<std::string>{"run A", "run C;", "quiet X", "logout"}));
}

// Before each line is read, the loop tells what lines of the statement came before it: none on a
// statement's first line, also after a statement dropped by Ctrl+C.
TEST_F(StatementLoopTest, ExtrasTellTheEarlierLinesBeforeEachRead) {
  std::vector<std::string> earlier;
  LoopExtras extras;
  extras.on = true;
  extras.reading = [&earlier](std::string_view lines) { earlier.emplace_back(lines); };
  ASSERT_TRUE(run({line("MATCH (p)"),
                   line("WHERE 'a;"),
                   line("';"),
                   line("X"),
                   {Kind::kInterrupted, {}},
                   line("quit")},
                  extras));
  EXPECT_EQ(earlier,
            (std::vector<std::string>{"", "\nMATCH (p)", "\nMATCH (p)\nWHERE 'a;", "", "\nX", ""}));
}

}  // namespace
}  // namespace zembrova::console
