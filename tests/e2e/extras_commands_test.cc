// The backslash commands, the prompt and the reported failures of the interactive console with
// its extras on.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::kExtrasScenario;
using testing::kExtrasWait;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::queries_seen;
using testing::screen_of;
using testing::StandinServer;

using CommandsTest = ExtrasConsole;

std::string one_cell_result(std::string_view statement) {
  return "start executing statement: " + std::string(statement) +
         "\n+---+\n| x |\n+===+\n| 1 |\n+---+\n"
         "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n";
}

// Types each line once the prompt before it has been shown.
void type_lines(testing::PtyProcess& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    ASSERT_TRUE(console.wait_for(kStatusPrompt, kExtrasWait)) << console.output();
    console.type(line + "\r");
  }
}

// A value that is no switch word ends the run before it connects, naming the setting.
TEST(ExtrasSwitchTest, AWrongValueEndsTheRunBeforeItConnects) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string accepted = " (accepted values: 1, true, on, yes, 0, false, off, no)\n";
  struct Case {
    std::string file_setting;
    std::optional<std::string> variable;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"", "sometimes", "invalid ZEMBROVA_INTERACTIVE_EXTRAS \"sometimes\"" + accepted},
      {"interactive_extras = \"maybe\"", std::nullopt,
       "invalid interactive_extras \"maybe\"" + accepted},
      // The variable wins, whatever the key holds.
      {"interactive_extras = 2", "Off", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_setting);
    const testing::TempDir dir;
    dir.write_file("config/client_config.toml",
                   "user = \"root\"\npassword = \"pw\"\nendpoint = \"" + server.endpoint() +
                       "\"\nbatch_size = 10\n" + c.file_setting + "\n");
    testing::ProcessOptions options;
    options.working_directory = dir.path().string();
    options.env = {{"ZEMBROVA_INTERACTIVE_EXTRAS", c.variable}};
    const ProcessResult run = testing::run_process(ZEMBROVA_CLIENT_BINARY, {"-q", "k"}, options);
    EXPECT_EQ(run.exit_code, c.err.empty() ? 0 : 1) << run.describe();
    EXPECT_EQ(run.err, c.err);
  }
  EXPECT_EQ(server.requests("Login").size(), 1u);
}

// On a terminal that can clear a line the status prompt is the editor's prompt, not replaced by
// ">> "; continuation lines have a prompt of their own.
TEST_F(CommandsTest, TheEditorPromptNamesTheUserAndTheGraph) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, {}, "xterm");
  ASSERT_TRUE(console);
  type_lines(*console, {"RETURN"});
  ASSERT_TRUE(console->wait_for("-> ", kExtrasWait)) << console->output();
  console->type("1;\r");
  type_lines(*console, {"quit"});
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.out.find(">> "), std::string::npos) << result.out;
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{"RETURN\n1;"});
}

// "\x auto" on the 80-column terminal: the table that fits stays a table, the wider one becomes
// a record; "\x off" brings the table back.
TEST_F(CommandsTest, VerticalAutoShowsWideResultsAsRecords) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  type_lines(*console, {"\\x auto", "RETURN 1;", "wide;", "\\x off", "quit"});
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  const std::string note =
      "a note far too long to fit in a table as wide as eighty columns: "
      "shown as a record";
  EXPECT_EQ(screen_of(result.out).substr(screen_of(result.out).find(kStatusPrompt)),
            std::string(kStatusPrompt) + "\\x auto\nvertical records are auto\n" +
                std::string(kStatusPrompt) + "RETURN 1;\n" + one_cell_result("RETURN 1;") +
                std::string(kStatusPrompt) + "wide;\nstart executing statement: wide;\n" +
                "-[ RECORD 1 ]" + std::string(note.size() + 7 - 13, '-') + "\nname | Ann\nnote | " +
                note + "\ntotal rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n" +
                std::string(kStatusPrompt) + "\\x off\nvertical records are off\n" +
                std::string(kStatusPrompt) + "quit\nbye, \"root\"!\n");
  // Commands are kept in the history like statements (a backslash written twice), never sent.
  EXPECT_EQ(history(), "#V2\n\\\\x auto\nRETURN 1;\nwide;\n\\\\x off\n");
  EXPECT_EQ(queries_seen(server), (std::vector<std::string>{"RETURN 1;", "wide;"}));
}

// "\o FILE" sends what would go to standard output to the file, emptied first; "\o" brings it
// back. A file that cannot be opened changes nothing.
TEST_F(CommandsTest, OutputFileThenStandardOutputAgain) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.write_file("out.txt", "old content\n");
  ProcessResult result = run_piped(
      server, "\\o out.txt\nRETURN 1;\n\\o /nonexistent/dir/file\nRETURN 2;\n\\o\nRETURN 3;\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(screen_of(home_.read_file("out.txt")),
            one_cell_result("RETURN 1;") + one_cell_result("RETURN 2;"));
  const std::string out = screen_of(result.out);
  EXPECT_EQ(out.substr(out.find(kStatusPrompt)),
            std::string(kStatusPrompt) + "results go to out.txt\n" + std::string(kStatusPrompt) +
                std::string(kStatusPrompt) + std::string(kStatusPrompt) +
                std::string(kStatusPrompt) + "results go to standard output\n" +
                std::string(kStatusPrompt) + one_cell_result("RETURN 3;") +
                std::string(kStatusPrompt));
  EXPECT_EQ(result.err, "\\o: cannot open /nonexistent/dir/file: No such file or directory\n");
}

// "\i FILE" runs the file's statements as -f does and stops at the first failure; the console
// then reads the next line.
TEST_F(CommandsTest, IncludedFileStopsAtItsFirstFailure) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.write_file("run.zql", "RETURN 1;\nnope;\nRETURN 3;\n");
  auto console = start_console(server);
  ASSERT_TRUE(console);
  type_lines(*console, {"\\i run.zql", "RETURN 4;", "quit"});
  ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(queries_seen(server), (std::vector<std::string>{"RETURN 1", "nope", "RETURN 4;"}));
  EXPECT_NE(screen_of(result.out)
                .find("start executing statement: nope\nerror: no such thing\n" +
                      std::string(kStatusPrompt) + "RETURN 4;\n"),
            std::string::npos)
      << result.out;
}

// Unknown commands and bad arguments give one line on standard error and send nothing; the
// format and the pager can be shown and set.
TEST_F(CommandsTest, CommandsReportBadUseAndShowTheirSettings) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  ProcessResult result = run_piped(server,
                                   "\\nothing\n\\x sideways\n\\format xml\n\\i\n  \\format csv\n"
                                   "\\format\n\\pager less -S\n\\pager off\n\\conninfo\nRETURN 1;\n"
                                   "\\q\nRETURN 2;\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  // In csv the prompts, the messages and the statement's other lines go to standard error, after
  // the complaints; standard output keeps the data.
  const std::string prompt(kStatusPrompt);
  EXPECT_EQ(screen_of(result.err),
            "\\nothing: unknown command (\\? lists the commands)\n"
            "\\x: expects on, off or auto, not \"sideways\"\n"
            "\\format: unknown format \"xml\" (accepted values: table, csv, tsv, jsonl, "
            "vertical, dot, graphml, boxart)\n"
            "\\i: expects a file name\n"
            "output format is csv\n" +
                prompt + "output format is csv\n" + prompt + "pager is less -S\n" + prompt +
                "pager is off\n" + prompt + "user: root\nendpoint: " + server.endpoint() +
                "\nTLS: off\ngraph: 1\nsession: standin-session\nparameters: 0\n" + prompt +
                "start executing statement: RETURN 1;\n"
                "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n" +
                prompt + "bye, \"root\"!\n");
  EXPECT_EQ(result.out, "connect to db http://" + server.endpoint() +
                            "\nWelcome to Zembrova\nCurrent Graph is: None\n" + prompt + prompt +
                            prompt + prompt + prompt + "x\n1\n");
  // "\q" quits as "quit" does.
  EXPECT_EQ(queries_seen(server), std::vector<std::string>{"RETURN 1;"});
  EXPECT_EQ(server.requests("Logout").size(), 1u);
}

// "\e" hands the last statement to the editor and runs what it saved; an empty file runs nothing.
TEST_F(CommandsTest, EditRunsWhatTheEditorSaved) {
  struct Case {
    std::string editor;  // run as `EDITOR "$1"` by the shell
    std::vector<std::string> sent;
  };
  const std::vector<Case> cases = {
      {"test \"$(cat \"$1\")\" = 'RETURN 1;' && printf 'RETURN 9;' >", {"RETURN 1;", "RETURN 9;"}},
      {": >", {"RETURN 1;"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor);
    StandinServer server(kExtrasScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    env_["VISUAL"] = c.editor;
    ProcessResult result = run_piped(server, "RETURN 1;\n\\e\n");

    EXPECT_EQ(result.exit_code, 0) << result.describe();
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(queries_seen(server), c.sent);
  }
}

// A batch in the server's failure state ends with an error line naming the failure; a history
// that cannot be saved is warned of once, and the console works on.
TEST_F(CommandsTest, FailuresAPersonMustSee) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  ASSERT_EQ(mkdir((home_.path() / ".zembrova.history").c_str(), 0700), 0);
  ProcessResult result = run_piped(server, "broken;\nRETURN 2;\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.err, "Attention: cannot save the history file " + home_.path().string() +
                            "/.zembrova.history: Is a directory; the history is kept in memory "
                            "only\n");
  EXPECT_NE(screen_of(result.out)
                .find("| 5 |\n+---+\nerror: ResultUnavailable(\"Failed to fetch "
                      "query result\")\n" +
                      std::string(kStatusPrompt) + one_cell_result("RETURN 2;")),
            std::string::npos)
      << result.out;
  EXPECT_EQ(queries_seen(server), (std::vector<std::string>{"broken;", "RETURN 2;"}));
}

}  // namespace
}  // namespace zembrova
