/*
 * Runs the console's command table through its free functions, with no terminal or server. Help,
 * quit and unknown commands go through run_command with a context whose overrides each record a
 * test failure, so those tests also show that such commands touch only the stream they are given.
 * Completion data needs no context, as it is looked up by the command's name alone. The table's
 * order is pinned twice, in the help text and in the name list, so adding or moving a command
 * means changing both.
 */
#include "console/commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {
namespace {

// A context for the commands that act on nothing but their output: any use of it fails the test.
class UnusedContext final : public CommandContext {
 public:
  // The template argument is spelled out because deduction would give plain Display, and the
  // temporary returned could not bind to the reference.
  Display& display() override { return unused<Display&>(display_); }
  void set_format(format::Format, bool) override { unused(); }
  void send_results_to(std::unique_ptr<OutputFile>) override { unused(); }
  bool interruptible(const std::function<void()>&, const std::function<void()>&) override {
    return unused<bool>(false);
  }
  ParamMap& params() override { return unused<ParamMap&>(params_); }
  // Deducing the type here would compile, but would return a reference to a temporary copy that is
  // already gone; the explicit reference type keeps it on last_.
  const LastResult& last_result() const override { return unused<const LastResult&>(last_); }
  std::string connection_info() const override { return unused<std::string>({}); }
  bool timing() const override { return unused<bool>(false); }
  void set_timing(bool) override { unused(); }
  bool run_file_statement(std::string_view) override { return unused<bool>(false); }
  void run_entry(const std::string&) override { unused(); }
  std::optional<std::string> last_entry() const override {
    return unused<std::optional<std::string>>({});
  }
  void drop_interrupts() override { unused(); }
  void cancellable(const std::function<void()>&) override { unused(); }
  bool pause(std::chrono::milliseconds) override { return unused<bool>(false); }
  Measured run_measured(std::string_view, bool) override {
    return unused<Measured>({.outcome = RunOutcome::finished(), .figures = {}});
  }

 private:
  // ADD_FAILURE does not leave the function, so a value must still be returned. For a call without
  // arguments T falls back to void, which cannot be a parameter's type, so this template drops out
  // and the plain overload below is taken.
  template <typename T = void>
  static T unused(T value = T()) {
    ADD_FAILURE() << "the command used its context";
    return value;
  }
  static void unused() { ADD_FAILURE() << "the command used its context"; }

  // These exist so that the overrides returning references have an object to refer to after the
  // failure is recorded.
  Display display_;
  ParamMap params_;
  LastResult last_;
};

// Descriptions start 28 characters in, two spaces past the longest usage, the 26 characters of
// \watch. A longer usage needs every expected line realigned to keep one column.
TEST(CommandTableTest, HelpListsEveryCommandWithItsUsageInOneColumn) {
  UnusedContext context;
  std::ostringstream out;
  EXPECT_FALSE(run_command("\\?", context, out));
  EXPECT_EQ(out.str(),
            "\\?                          list the console commands\n"
            "\\q                          quit\n"
            "\\x [on|off|auto]            vertical records on, off, or for results wider than the "
            "screen\n"
            "\\format [NAME]              show or set the output format\n"
            "\\pager [COMMAND|off]        show or set the pager\n"
            "\\o [FILE]                   send results to FILE, or back to standard output\n"
            "\\i FILE                     run the statements of FILE\n"
            "\\e                          edit the last statement, then run it\n"
            "\\set [NAME [VALUE]]         set a statement parameter, or list them\n"
            "\\unset NAME                 remove a statement parameter\n"
            "\\gset [PREFIX]              store the last result's one row as parameters\n"
            "\\conninfo                   show the connection\n"
            "\\timing [on|off]            show each statement's time, or not\n"
            "\\repeat N [STATEMENT]       run a statement (else the last) N times, show its times\n"
            "\\watch [SECONDS] [count=N]  run the last statement every SECONDS (2) until Ctrl+C\n");
}

TEST(CommandTableTest, OnlyQuitEndsTheConsole) {
  UnusedContext context;
  std::ostringstream out;
  EXPECT_TRUE(run_command("\\q", context, out));
  // An unknown command, also one that a known name begins, is reported and changes nothing.
  for (std::string_view line : {"\\qq", "\\quit", "\\", "\\Q"}) {
    // Names match whole and by case: more letters after \q, a lone backslash and a capital Q all
    // miss, and a miss returns false so that the console goes on.
    EXPECT_FALSE(run_command(line, context, out)) << line;
  }
  // Still empty after all five runs, so the report of an unknown command does not go to the
  // command's output stream.
  EXPECT_EQ(out.str(), "");
}

TEST(CommandTableTest, CompletionKnowsEachCommandsArgument) {
  EXPECT_EQ(command_names(),
            (std::vector<std::string_view>{"\\?", "\\q", "\\x", "\\format", "\\pager", "\\o", "\\i",
                                           "\\e", "\\set", "\\unset", "\\gset", "\\conninfo",
                                           "\\timing", "\\repeat", "\\watch"}));
  struct Case {
    std::string_view command;
    std::vector<std::string_view> words;
    bool file;
  };
  // Taken from the format library, so a new output format needs no change in this test.
  const std::span<const std::string_view> formats = format::format_names();
  const Case cases[] = {
      {"\\x", {"on", "off", "auto"}, false},
      {"\\format", {formats.begin(), formats.end()}, false},
      {"\\pager", {"off"}, false},
      {"\\o", {}, true},
      {"\\i", {}, true},
      {"\\e", {}, false},
      {"\\?", {}, false},
      {"\\conninfo", {}, false},
      {"\\timing", {"on", "off"}, false},
      {"\\repeat", {}, false},
      {"\\watch", {}, false},
      {"\\nothing", {}, false},
      {"\\X", {}, false},
  };
  for (const Case& each : cases) {
    // A name not in the table gives no words and no file, just like a command without completions
    // such as \e, so callers cannot tell the two apart here.
    EXPECT_EQ(command_argument_words(each.command), each.words) << each.command;
    EXPECT_EQ(command_takes_file(each.command), each.file) << each.command;
  }
  // With no formats at all, the \format case would compare empty with empty and prove nothing.
  EXPECT_FALSE(formats.empty());
}

}  // namespace
}  // namespace zembrova::console
