// Where the interactive console's output goes with its extras on: results sent to a file by \o
// (a file that cannot be written, a FIFO with or without a reader), statements read by \i, and
// the prompts and messages of a format chosen in the session.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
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
using testing::screen_of;
using testing::StandinServer;

using ExtrasOutputTest = ExtrasConsole;

const std::string kPrompt(kStatusPrompt);

std::string login_lines(const StandinServer& server) {
  return "connect to db http://" + server.endpoint() +
         "\nWelcome to Zembrova\nCurrent Graph is: None\n";
}

std::string one_cell_result(std::string_view statement) {
  return "start executing statement: " + std::string(statement) +
         "\n+---+\n| x |\n+===+\n| 1 |\n+---+\n"
         "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n";
}

// Reads the FIFO (opened without blocking) until what it gave ends with `end`; what it gave, or
// less when the wait ends first.
std::string read_until(int fifo, std::string_view end) {
  const auto deadline = std::chrono::steady_clock::now() + kExtrasWait;
  std::string text;
  while (!text.ends_with(end) && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fifo, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fifo, buffer, sizeof buffer);
    if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

// While results go to a file, the error lines of failed statements stay on the screen.
TEST_F(ExtrasOutputTest, ErrorLinesStayOnTheScreenWhileResultsGoToAFile) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result = run_piped(server, "\\o out.txt\nnope;\nbroken;\n\\o\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(home_.read_file("out.txt"),
            "start executing statement: nope;\nstart executing statement: broken;\n"
            "+---+\n| x |\n+===+\n| 5 |\n+---+\n");
  EXPECT_EQ(result.out, login_lines(server) + kPrompt + "results go to out.txt\n" + kPrompt +
                            "error: no such thing\n" + kPrompt +
                            "error: ResultUnavailable(\"Failed to fetch query result\")\n" +
                            kPrompt + "results go to standard output\n" + kPrompt);
  EXPECT_EQ(result.err, "");
}

// A file that takes no more stops the statement with the write error, and the results go to
// standard output again; the console still ends as a run whose output failed.
TEST_F(ExtrasOutputTest, AFileThatCannotBeWrittenIsAWriteError) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result = run_piped(server, "\\o /dev/full\nRETURN 1;\nRETURN 2;\n");

  EXPECT_EQ(result.exit_code, 1) << result.describe();
  EXPECT_EQ(screen_of(result.out), login_lines(server) + kPrompt + "results go to /dev/full\n" +
                                       kPrompt + "results go to standard output\n" + kPrompt +
                                       one_cell_result("RETURN 2;") + kPrompt);
  // Once when it happens, once more as the run's outcome.
  EXPECT_EQ(result.err,
            "write error: No space left on device\nwrite error: No space left on device\n");
}

// A FIFO that nothing writes to is refused at once by \i, as anything else that is not a
// regular file.
TEST_F(ExtrasOutputTest, IncludingAFifoIsRefusedAtOnce) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.make_fifo("run.zql");
  const ProcessResult result = run_piped(server, "\\i run.zql\n\\i .\nRETURN 1;\n");

  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.err,
            "\\i: could not read file: not a regular file\n"
            "\\i: could not read file: Is a directory\n");
  EXPECT_TRUE(screen_of(result.out).ends_with(one_cell_result("RETURN 1;") + kPrompt))
      << result.out;
}

// \o waits for a FIFO's reader; Ctrl+C ends the wait, and the results stay on standard output.
TEST_F(ExtrasOutputTest, CtrlCEndsTheWaitForAFifosReader) {
#if defined(__SANITIZE_THREAD__)
  // The Ctrl+C reaches the console's handler only when the thread it lands on leaves open()
  // under ThreadSanitizer, which delivers signals at points of its own: now and then that is the
  // thread that waits for the reader, and the wait does not end.
  GTEST_SKIP() << "ThreadSanitizer defers a signal that arrives during open()";
#endif
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.make_fifo("fifo");
  auto console = start_console(server);
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("\\o fifo\r");
  ASSERT_TRUE(console->wait_for("waiting for a reader of fifo (Ctrl+C stops)", kExtrasWait))
      << console->output();
  console->type("\x03");
  ASSERT_TRUE(console->wait_for("\\o: cannot open fifo: interrupted while waiting for a reader",
                                kExtrasWait))
      << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("RETURN 1;\r");
  ASSERT_TRUE(console->wait_for("total rows 1", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(
      screen_of(result.out)
          .find("RETURN 1;\n" + one_cell_result("RETURN 1;") + kPrompt + "quit\nbye, \"root\"!\n"),
      std::string::npos)
      << result.out;
}

// A FIFO's reader gets the results; once it has gone, the next statement stops with the write
// error (the console does not end by SIGPIPE), and the results go to standard output again.
TEST_F(ExtrasOutputTest, AFifoWhoseReaderHasGoneIsAWriteError) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string fifo = home_.make_fifo("fifo").string();
  auto console = start_console(server);
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("\\o fifo\r");
  ASSERT_TRUE(console->wait_for("waiting for a reader of fifo", kExtrasWait)) << console->output();
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(console->wait_for("results go to fifo", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("RETURN 1;\r");
  EXPECT_EQ(screen_of(read_until(reader, "}\n\n")), one_cell_result("RETURN 1;"));
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  ::close(reader);
  console->type("RETURN 2;\r");
  ASSERT_TRUE(
      console->wait_for("write error: Broken pipe\r\nresults go to standard output", kExtrasWait))
      << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("RETURN 3;\r");
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_TRUE(screen_of(result.out)
                  .ends_with(kPrompt + "RETURN 3;\n" + one_cell_result("RETURN 3;") + kPrompt +
                             "quit\nbye, \"root\"!\nwrite error: Broken pipe\n"))
      << result.out;
}

// A data-only format chosen in the session sends the prompts and messages to standard error, as
// the same format chosen at start-up does; back in a format for people, they return to standard
// output.
TEST_F(ExtrasOutputTest, AFormatChosenInTheSessionRoutesPromptsAsAtStartUp) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string after_switch =
      "x\n1\nvertical records are on\n" + kPrompt +
      "start executing statement: RETURN 2;\n-[ RECORD 1 ]\nx | 1\n"
      "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n\n" +
      kPrompt;
  const std::string csv_lines = kPrompt +
                                "start executing statement: RETURN 1;\n"
                                "total rows 1 spends: Tms\nSystemTime { tv_sec: S, tv_nsec: N }\n"
                                "\n" +
                                kPrompt;
  const ProcessResult switched = run_piped(server, "\\format csv\nRETURN 1;\n\\x on\nRETURN 2;\n");
  EXPECT_EQ(switched.exit_code, 0) << switched.describe();
  EXPECT_EQ(screen_of(switched.out), login_lines(server) + kPrompt + after_switch);
  EXPECT_EQ(screen_of(switched.err), "output format is csv\n" + csv_lines);

  env_["ZEMBROVA_OUTPUT_FORMAT"] = "csv";
  const ProcessResult at_start_up = run_piped(server, "RETURN 1;\n\\x on\nRETURN 2;\n");
  EXPECT_EQ(at_start_up.exit_code, 0) << at_start_up.describe();
  EXPECT_EQ(screen_of(at_start_up.out), after_switch);
  EXPECT_EQ(screen_of(at_start_up.err), login_lines(server) + csv_lines);
}

// On a terminal the line editor draws where the format sends prompts: with standard output in a
// file, the prompts after "\format csv" are on the terminal, and the file gets the data alone.
TEST_F(ExtrasOutputTest, TheLineEditorFollowsTheFormatChosenInTheSession) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  testing::ProcessOptions options;
  options.env = {
      {"HOME", home_.path().string()}, {"TERM", "dumb"}, {"ZEMBROVA_INTERACTIVE_EXTRAS", "on"}};
  options.working_directory = home_.path().string();
  std::string failure;
  auto console =
      testing::PtyProcess::start("/bin/sh",
                                 {"-c", "exec \"$0\" \"$@\" > out.txt", ZEMBROVA_CLIENT_BINARY,
                                  "-u", "root", "-p", "pw", "-e", server.endpoint()},
                                 options, &failure);
  ASSERT_TRUE(console) << failure;
  // The first prompt is drawn in the file.
  ASSERT_TRUE(console->wait_until_polling(kExtrasWait)) << console->output();
  console->type("\\format csv\r");
  ASSERT_TRUE(console->wait_for("output format is csv", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("RETURN 1;\r");
  ASSERT_TRUE(console->wait_for("total rows 1", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kExtrasWait);

  EXPECT_EQ(result.exit_code, 0) << result.out;
  const std::string file = screen_of(home_.read_file("out.txt"));
  EXPECT_TRUE(file.starts_with(login_lines(server) + kPrompt)) << file;
  EXPECT_TRUE(file.ends_with("\\format csv\nx\n1\n")) << file;
}

}  // namespace
}  // namespace zembrova
