// Texts from the server that a terminal would obey (escape sequences, carriage returns, bells,
// C1 controls) end to end: shown in visible form on a terminal, in every output format and on
// each standard stream that is one, and written byte for byte into pipes; the same for the texts
// of a login that \conninfo and a failed endpoint's line show.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "e2e/extras_console.h"
#include "e2e/session_harness.h"
#include "support/pty.h"
#include "support/terminal_bytes.h"

namespace zembrova::testing {
namespace {

using namespace std::chrono_literals;

// "p" answers in protobuf form, "m" in MessagePack form, "e" fails; a column name sets the
// window title, a cell writes the clipboard, the error clears the screen.
constexpr std::string_view kScenario = R"({"statements": [
  {"statement": "p", "batches": [
    {"state": 3, "result": {"header": ["n\u001b]0;x\u0007", "b"], "row": [
      {"value": [{"ValueStr": {"$text": "red\u001b[31mRED\u001b[0m"}},
                 {"ValueStr": {"$hex": "6109620d63c29b64e4b8ad7f"}}]}]}}]},
  {"statement": "m", "batches": [
    {"state": 3, "data": [["c\u0007"], [[[{"String": "t\tx\u001b]52;c;aGk=\u0007"}], 0],
                                        [[{"Vector": []}, {"Vector": []}], 0]]]}]},
  {"statement": "e", "batches": [{"error": {"code": 2, "message": "bad\u001b[2Jthing\r\u0007"}}]}
]})";

constexpr std::string_view kStatements = "p;m;e";

// The console's debug form of the failure, escaped in every case.
constexpr std::string_view kFailureLine =
    "Error: GrpcStatusError(\"Code = 2, message = bad\\u{1b}[2Jthing\\r\\u{7}\")\n";

// The terminal's output as the program wrote it: the terminal turns each line feed into CR LF,
// so one carriage return before each line feed goes (a CR LF written by the program stays CR LF).
std::string as_written(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// A format's result rows of "p" and "m", as a terminal shows them and as a pipe gets them.
struct FormatCase {
  std::string format;
  std::string shown_p, shown_m;
  std::string raw_p, raw_m;
};

const std::vector<FormatCase>& format_cases() {
  static const std::vector<FormatCase> cases = {
      {"table",
       "+-----------------------+----------------------+\n"
       "| n\\x1B]0;x\\x07         | b                    |\n"
       "+=======================+======================+\n"
       "| red\\x1B[31mRED\\x1B[0m | a\\tb\\rc\\u009Bd\xe4\xb8\xad\\x7F |\n"
       "+-----------------------+----------------------+\n",
       "+------------------------+\n"
       "| c\\x07                  |\n"
       "+========================+\n"
       "| t\\tx\\x1B]52;c;aGk=\\x07 |\n"
       "+------------------------+\n",
       "+--------+--------+\n"
       "| n\x1b]0;x\x07  | b      |\n"
       "+========+========+\n"
       "| red\x1b[31mRED\x1b[0m | a\tb\rc\xc2\x9b"
       "d\xe4\xb8\xad\x7f |\n"
       "+--------+--------+\n",
       "+--------------+\n"
       "| c\x07            |\n"
       "+==============+\n"
       "| t\tx\x1b]52;c;aGk=\x07 |\n"
       "+--------------+\n"},
      {"vertical",
       "-[ RECORD 1 ]------------------------\n"
       "n\\x1B]0;x\\x07 | red\\x1B[31mRED\\x1B[0m\n"
       "b             | a\\tb\\rc\\u009Bd\xe4\xb8\xad\\x7F\n",
       "-[ RECORD 1 ]-----------------\n"
       "c\\x07 | t\\tx\\x1B]52;c;aGk=\\x07\n",
       "-[ RECORD 1 ]-\n"
       "n\x1b]0;x\x07 | red\x1b[31mRED\x1b[0m\n"
       "b     | a\tb\rc\xc2\x9b"
       "d\xe4\xb8\xad\x7f\n",
       "-[ RECORD 1 ]---\n"
       "c\x07 | t\tx\x1b]52;c;aGk=\x07\n"},
      {"csv",
       "n\\x1B]0;x\\x07,b\n"
       "red\\x1B[31mRED\\x1B[0m,a\\tb\\rc\\u009Bd\xe4\xb8\xad\\x7F\n",
       "c\\x07\n"
       "t\\tx\\x1B]52;c;aGk=\\x07\n",
       "n\x1b]0;x\x07,b\n"
       "red\x1b[31mRED\x1b[0m,\"a\tb\rc\xc2\x9b"
       "d\xe4\xb8\xad\x7f\"\n",
       "c\x07\n"
       "t\tx\x1b]52;c;aGk=\x07\n"},
      {"tsv",
       "n\\\\x1B]0;x\\\\x07\tb\n"
       "red\\\\x1B[31mRED\\\\x1B[0m\ta\\tb\\rc\\\\u009Bd\xe4\xb8\xad\\\\x7F\n",
       "c\\\\x07\n"
       "t\\tx\\\\x1B]52;c;aGk=\\\\x07\n",
       "n\x1b]0;x\x07\tb\n"
       "red\x1b[31mRED\x1b[0m\ta\\tb\\rc\xc2\x9b"
       "d\xe4\xb8\xad\x7f\n",
       "c\x07\n"
       "t\\tx\x1b]52;c;aGk=\x07\n"},
      {"jsonl",
       R"({"n\u001b]0;x\u0007":"red\u001b[31mRED\u001b[0m","b":"a\tb\rc\u009bd)"
       "\xe4\xb8\xad"
       R"(\u007f"})"
       "\n",
       R"({"c\u0007":"t\tx\u001b]52;c;aGk=\u0007"})"
       "\n",
       R"({"n\u001b]0;x\u0007":"red\u001b[31mRED\u001b[0m","b":"a\tb\rc)"
       "\xc2\x9b"
       "d\xe4\xb8\xad\x7f"
       R"("})"
       "\n",
       R"({"c\u0007":"t\tx\u001b]52;c;aGk=\u0007"})"
       "\n"},
  };
  return cases;
}

constexpr std::string_view kTotals =
    "total rows 1 spends: Nms\nSystemTime { tv_sec: S, tv_nsec: NS }\n\n";

// The lines of p, m and e other than result rows and the final failure line, in order; each
// statement's rows follow its echo line.
struct Expected {
  std::string welcome, rows_p, rows_m, error_line;

  std::string lines_with_rows() const {
    return welcome + "start executing statement: p\n" + rows_p + std::string(kTotals) +
           "start executing statement: m\n" + rows_m + std::string(kTotals) +
           "start executing statement: e\n" + error_line;
  }
  std::string lines_without_rows() const {
    return Expected{welcome, "", "", error_line}.lines_with_rows();
  }
};

constexpr std::string_view kShownError = "error: bad\\x1B[2Jthing\\r\\x07\n";
constexpr std::string_view kRawError = "error: bad\x1b[2Jthing\r\x07\n";

class TerminalOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.failure(); }

  std::vector<std::string> arguments() const {
    return {"-u", "root", "-p", "pw", "-e", server_.endpoint(), "-q", std::string(kStatements)};
  }

  ProcessOptions options(const std::string& format) const {
    ProcessOptions options;
    options.env = {{"ZEMBROVA_OUTPUT_FORMAT", format}, {"TERM", "dumb"}};
    options.working_directory = dir_.path().string();
    return options;
  }

  // Runs `program` with `args` on a terminal and returns what it wrote there, timings masked.
  ProcessResult on_terminal(const std::string& program, const std::vector<std::string>& args,
                            const std::string& format) {
    std::string failure;
    auto process = PtyProcess::start(program, args, options(format), &failure);
    EXPECT_TRUE(process) << failure;
    if (!process) return {};
    ProcessResult result = process->wait_exit(30s);
    result.out = mask_variable(as_written(result.out));
    return result;
  }

  StandinServer server_{kScenario};
  TempDir dir_;
};

// Standard output and standard error are both the terminal: every server text shows its control
// characters, whichever stream it goes to.
TEST_F(TerminalOutputTest, ServerTextsOnATerminalShowTheirControlCharacters) {
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.format);
    const ProcessResult result = on_terminal(ZEMBROVA_CLIENT_BINARY, arguments(), c.format);
    EXPECT_EQ(result.exit_code, 1) << result.describe();
    const Expected expected{welcome_lines(server_), c.shown_p, c.shown_m, std::string(kShownError)};
    EXPECT_EQ(result.out, expected.lines_with_rows() + std::string(kFailureLine));
    EXPECT_EQ(first_control(result.out, c.format == "tsv"), std::string::npos);
  }
}

// Into pipes the same texts go byte for byte, escape, carriage return, bell, tab, DEL and C1.
TEST_F(TerminalOutputTest, PipesGetEveryByte) {
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.format);
    const ProcessResult result =
        run_process(ZEMBROVA_CLIENT_BINARY, arguments(), options(c.format));
    EXPECT_EQ(result.exit_code, 1) << result.describe();
    const Expected expected{welcome_lines(server_), c.raw_p, c.raw_m, std::string(kRawError)};
    if (c.format == "table" || c.format == "vertical") {
      EXPECT_EQ(mask_variable(result.out), expected.lines_with_rows());
      EXPECT_EQ(result.err, kFailureLine);
    } else {
      EXPECT_EQ(result.out, c.raw_p + c.raw_m);
      EXPECT_EQ(mask_variable(result.err),
                expected.lines_without_rows() + std::string(kFailureLine));
    }
  }
}

// Each stream is judged on its own: with standard output piped (through cat to the terminal),
// rows keep their bytes, while the error line shows its control characters where it goes to
// standard error, still the terminal (the data-only formats), and keeps them in the pipe.
TEST_F(TerminalOutputTest, EachStandardStreamIsJudgedOnItsOwn) {
  struct Case {
    std::string format;
    std::string_view error_line;
  };
  for (const Case& c :
       {Case{"csv", kShownError}, Case{"jsonl", kShownError}, Case{"table", kRawError}}) {
    SCOPED_TRACE(c.format);
    std::vector<std::string> args = {"-c", "\"$0\" \"$@\" | cat", ZEMBROVA_CLIENT_BINARY};
    for (const std::string& argument : arguments()) args.push_back(argument);
    const ProcessResult result = on_terminal("/bin/sh", args, c.format);
    const FormatCase& rows =
        *std::find_if(format_cases().begin(), format_cases().end(),
                      [&](const FormatCase& f) { return f.format == c.format; });
    // The lines written to the terminal directly and those through cat come in either order,
    // so each is found on its own.
    EXPECT_NE(result.out.find(rows.raw_p), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(rows.raw_m), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(c.error_line), std::string::npos) << result.out;
  }
}

// A login's texts: the message of an endpoint that answers UNAVAILABLE, on the line that moves on
// to the next one (standard error), and the session id of the next one's answer, which
// \conninfo shows (standard output). A terminal sees them with their control characters
// visible; pipes get them byte for byte.
TEST(TerminalLoginTextsTest, TheFailedEndpointsMessageAndTheSessionId) {
  const StandinServer draining(
      R"({"logins": [{"error": {"code": 14, "message": "drain\u001b[2J\u0007"}}]})");
  const StandinServer serving(
      R"({"logins": [{"success": true, "graph_id": 1,
                      "session_id": "s\u001b]0;title\u0007\u001bP1$r\u001b\\\r"}]})");
  ASSERT_TRUE(draining.ok() && serving.ok()) << draining.failure() << serving.failure();
  const TempDir home;
  ProcessOptions options;
  options.env = {{"HOME", home.path().string()},
                 {"TERM", "dumb"},
                 {"ZEMBROVA_INTERACTIVE_EXTRAS", "on"},
                 {"ZEMBROVA_ENDPOINTS", draining.endpoint() + "," + serving.endpoint()}};
  options.working_directory = home.path().string();
  const std::vector<std::string> args = {"-u", "root", "-p", "pw"};
  const std::string moving_on = "could not log in at " + draining.endpoint() + ": Code = 14, ";

  std::string failure;
  auto console = PtyProcess::start(ZEMBROVA_CLIENT_BINARY, args, options, &failure);
  ASSERT_TRUE(console) << failure;
  for (const std::string line : {"\\conninfo", "quit"}) {
    ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
    console->type(line + "\r");
  }
  const ProcessResult shown = console->wait_exit(kExtrasWait);
  EXPECT_EQ(shown.exit_code, 0) << shown.out;
  const std::string screen = screen_of(shown.out);
  EXPECT_NE(screen.find(moving_on + "message = drain\\x1B[2J\\x07; trying the next endpoint\n"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("\nsession: s\\x1B]0;title\\x07\\x1BP1$r\\x1B\\\\r\n"), std::string::npos)
      << screen;
  EXPECT_EQ(first_control(screen, false), std::string::npos) << screen;

  options.stdin_text = "\\conninfo\nquit\n";
  const ProcessResult piped = run_process(ZEMBROVA_CLIENT_BINARY, args, options);
  EXPECT_EQ(piped.exit_code, 0) << piped.describe();
  EXPECT_EQ(piped.err, moving_on + "message = drain\x1b[2J\x07; trying the next endpoint\n");
  EXPECT_NE(piped.out.find("\nsession: s\x1b]0;title\x07\x1bP1$r\x1b\\\r\n"), std::string::npos)
      << piped.out;
}

}  // namespace
}  // namespace zembrova::testing
