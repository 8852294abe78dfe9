/*
 * Runs a backslash line by finding its first word in one static table and calling that row's
 * handler with a Call. The handlers act on the console through CommandContext, and those that
 * change a setting then print it as read back from there. An argument that a setting's handler
 * refuses gives one line on standard error and leaves the setting as it was. Help and completion
 * read the same table, so the handlers, the help text and the offered words stay together.
 */
#include "console/commands.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <span>
#include <string>

#include "console/edit_command.h"
#include "console/feedback_commands.h"
#include "console/graph_command.h"
#include "console/param_lines.h"
#include "console/run_modes.h"
#include "text/switch_word.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

// One line on standard error for a command that cannot be done.
void complain(std::string_view command, std::string_view what) {
  std::cerr << command << ": " << what << std::endl;
}

// Lives for one handler call. The three views point into the line given to run_command, so a
// handler that keeps text must copy it, as pager does.
struct Call {
  std::string_view name;      // with its backslash
  std::string_view argument;  // the rest of the line, trimmed
  std::string_view line;      // the whole line, as given
  CommandContext& context;
  std::ostream& out;
};

void show_vertical(const Call& call) {
  const Display& display = call.context.display();
  // Vertical is tested before auto because the flag only matters in the table format. Each
  // set_format call here that chooses vertical also clears the flag.
  const std::string_view state = display.format == format::Format::kVertical ? "on"
                                 : display.auto_vertical                     ? "auto"
                                                                             : "off";
  call.out << "vertical records are " << state << std::endl;
}

void vertical(const Call& call) {
  const Display& display = call.context.display();
  if (call.argument.empty()) {
    // Without an argument \x switches between vertical records and the table.
    const bool on = display.format != format::Format::kVertical;
    // The format in use before is not remembered: starting from one that is neither vertical nor
    // table, a first \x gives vertical records and a second gives the table.
    call.context.set_format(on ? format::Format::kVertical : format::Format::kTable, false);
  } else if (text::equal_ignoring_ascii_case(call.argument, "auto")) {
    call.context.set_format(format::Format::kTable, true);
  } else if (const std::optional<bool> on = text::switch_word(call.argument)) {
    call.context.set_format(*on ? format::Format::kVertical : format::Format::kTable, false);
  } else {
    return complain(call.name, "expects on, off or auto, not " + text::debug_quote(call.argument));
  }
  show_vertical(call);
}

void format(const Call& call) {
  if (!call.argument.empty()) {
    const std::optional<format::Format> chosen = format::format_named(call.argument);
    if (!chosen) {
      return complain(call.name, "unknown format " + text::debug_quote(call.argument) +
                                     " (accepted values: " + std::string(format::kFormatNames) +
                                     ")");
    }
    // Choosing a format by name also ends \x auto, so "\format table" gives a plain table even for
    // wide batches.
    call.context.set_format(*chosen, false);
  }
  call.out << "output format is " << format::format_name(call.context.display().format)
           << std::endl;
}

void pager(const Call& call) {
  Display& display = call.context.display();
  if (!call.argument.empty()) {
    // An empty string is the stored form of "no pager". The word is compared in any case, so "OFF"
    // turns the pager off as well, and a program called just "off" would have to be given with a
    // path.
    display.pager = text::equal_ignoring_ascii_case(call.argument, "off")
                        ? std::string()
                        : std::string(call.argument);
  }
  if (display.pager.empty()) {
    call.out << "pager is off" << std::endl;
  } else {
    call.out << "pager is " << display.pager << std::endl;
  }
}

void output_file(const Call& call) {
  std::unique_ptr<OutputFile> opened;
  if (!call.argument.empty()) {
    const std::string path(call.argument);
    auto file = OutputFile::open(path, [&call, &path](const std::function<void()>& work,
                                                      const std::function<void()>& interrupt) {
      // Printed before the work starts, because the work may block until a reader opens the FIFO
      // and the user would otherwise see a console that seems stuck.
      call.out << "waiting for a reader of " << path << " (Ctrl+C stops)" << std::endl;
      return call.context.interruptible(work, interrupt);
    });
    if (!file) return complain(call.name, "cannot open " + path + ": " + file.error());
    opened = std::move(*file);
  }
  // Without an argument `opened` is still nullptr, which means standard output. A file that cannot
  // be opened returns earlier, so the results keep going where they went before.
  call.context.send_results_to(std::move(opened));
}

// \set and \unset on the session's parameters; whether the line was done.
bool set_params(std::string_view line, const Call& call) {
  const tl::expected<std::string, std::string> done = apply_param_line(line, call.context.params());
  if (!done) {
    std::cerr << done.error() << std::endl;
    return false;
  }
  call.out << *done << std::flush;
  return true;
}

void params(const Call& call) { (void)set_params(call.line, call); }

void gset(const Call& call) {
  // The argument is trimmed, so a blank found here lies between two words: "\gset a b" is refused.
  // An empty argument passes and is handed on as an empty prefix.
  if (call.argument.find_first_of(" \t") != std::string_view::npos) {
    return complain(call.name, "expects one prefix, not " + text::debug_quote(call.argument));
  }
  if (auto stored = call.context.last_result().store(call.argument, call.context.params());
      !stored) {
    std::cerr << stored.error() << std::endl;
  }
}

void include(const Call& call) {
  if (call.argument.empty()) return complain(call.name, "expects a file name");
  // Regular files only: a FIFO would hold the console up until something writes to it.
  const tl::expected<std::string, std::string> text = read_statement_file(
      std::string(call.argument), kMaxStatementFileBytes, text::FileKinds::kRegular);
  if (!text) return complain(call.name, "could not read file: " + text.error());
  // The file has been read whole by now, so a statement that changes it does not affect this run.
  // Pieces run in file order, so a parameter line applies to the statements below it: with "\set n
  // 1", a statement, then "\set n 2", the statement is sent with 1.
  for (const FilePiece& piece : file_pieces(*text)) {
    if (piece.param_line) {
      // A refused line stops the file as a failed statement does.
      if (!set_params(piece.text, call)) return;
      continue;
    }
    for (std::string_view statement : file_statements(piece.text)) {
      // Leaves both loops, so later pieces are skipped too. What ran before the failure is not
      // undone, and parameters set by then stay set.
      if (!call.context.run_file_statement(statement)) return;
    }
  }
}

void connection_info(const Call& call) { call.out << call.context.connection_info(); }

void timing(const Call& call) {
  if (call.argument.empty()) {
    call.context.set_timing(!call.context.timing());
  } else if (const std::optional<bool> on = text::switch_word(call.argument)) {
    call.context.set_timing(*on);
  } else {
    return complain(call.name, "expects on or off, not " + text::debug_quote(call.argument));
  }
  call.out << "timing is " << (call.context.timing() ? "on" : "off") << std::endl;
}

// Like the three handlers after it, leaves the work to a function that returns an error text, and
// adds only the command's name in front of it.
void repeat(const Call& call) {
  if (auto repeated = repeat_statement(call.context, call.argument, call.out); !repeated) {
    complain(call.name, repeated.error());
  }
}

void watch(const Call& call) {
  if (auto watched = watch_statement(call.context, call.argument, call.out); !watched) {
    complain(call.name, watched.error());
  }
}

void edit(const Call& call) {
  if (auto edited = edit_last_entry(call.context); !edited) complain(call.name, edited.error());
}

void graph(const Call& call) {
  if (auto done = run_graph_command(call.context, call.argument, call.out); !done) {
    complain(call.name, done.error());
  }
}

// Declared ahead because the table holds a pointer to it while its body reads the table.
void help(const Call& call);

// What completes a command's argument: one of `words`, or a file name.
struct ArgumentCompletion {
  std::span<const std::string_view> words;
  bool file = false;
};
constexpr ArgumentCompletion kNoArgument{};
constexpr ArgumentCompletion kFileArgument{.words = {}, .file = true};
constexpr std::string_view kVerticalWords[] = {"on", "off", "auto"};
// Only the fixed word is listed; any other argument is a command line the user makes up.
constexpr std::string_view kPagerWords[] = {"off"};
constexpr std::string_view kSwitchWords[] = {"on", "off"};
constexpr std::string_view kGraphWords[] = {"text", "image", "open"};

// One console command: adding a command is adding its row.
struct Command {
  std::string_view name;       // with its backslash
  std::string_view arguments;  // for \?, after the name; empty: none
  std::string_view help;       // for \?
  ArgumentCompletion completion;
  void (*run)(const Call&);  // nullptr: \q
};

// The commands, in the order of \?.
std::span<const Command> commands() {
  // Built once, on the first call, and kept until exit, so the spans, pointers and names handed
  // out from it stay valid. The array's length follows from the rows and needs no change when one
  // is added.
  static const auto table = std::to_array<Command>({
      {"\\?", "", "list the console commands", kNoArgument, help},
      {"\\q", "", "quit", kNoArgument, nullptr},
      {"\\x",
       "[on|off|auto]",
       "vertical records on, off, or for results wider than the screen",
       {kVerticalWords},
       vertical},
      {"\\format", "[NAME]", "show or set the output format", {format::format_names()}, format},
      {"\\pager", "[COMMAND|off]", "show or set the pager", {kPagerWords}, pager},
      {"\\o", "[FILE]", "send results to FILE, or back to standard output", kFileArgument,
       output_file},
      {"\\i", "FILE", "run the statements of FILE", kFileArgument, include},
      {"\\e", "", "edit the last statement, then run it", kNoArgument, edit},
      {"\\set", "[NAME [VALUE]]", "set a statement parameter, or list them", kNoArgument, params},
      {"\\unset", "NAME", "remove a statement parameter", kNoArgument, params},
      {"\\gset", "[PREFIX]", "store the last result's one row as parameters", kNoArgument, gset},
      {"\\conninfo", "", "show the connection", kNoArgument, connection_info},
      {"\\timing", "[on|off]", "show each statement's time, or not", {kSwitchWords}, timing},
      {"\\repeat", "N [STATEMENT]", "run a statement (else the last) N times, show its times",
       kNoArgument, repeat},
      {"\\watch", "[SECONDS] [count=N]", "run the last statement every SECONDS (2) until Ctrl+C",
       kNoArgument, watch},
      {"\\graph",
       "[WHAT]",
       "draw the last result's graph: text, image, open, FILE or STATEMENT",
       {kGraphWords},
       graph},
  });
  return table;
}

// The command named `name` (with its backslash), or nullptr.
const Command* find_command(std::string_view name) {
  for (const Command& command : commands()) {
    // Names must match exactly, so "\X" is unknown although "\x AUTO" is accepted.
    if (command.name == name) return &command;
  }
  return nullptr;
}

// "\x [on|off|auto]": the command as \? shows how to use it.
std::string usage(const Command& command) {
  std::string usage(command.name);
  if (!command.arguments.empty()) usage.append(" ").append(command.arguments);
  return usage;
}

void help(const Call& call) {
  std::size_t width = 0;
  // A first pass finds the longest usage so that the second can line up the help texts. The
  // longest is "\watch [SECONDS] [count=N]" with 26 characters, so each usage is padded to 28 and
  // "\q" gets 26 blanks after it.
  for (const Command& command : commands()) width = std::max(width, usage(command).size());
  for (const Command& command : commands()) {
    std::string line = usage(command);
    line.resize(width + 2, ' ');
    call.out << line << command.help << "\n";
  }
  call.out << std::flush;
}

}  // namespace

bool run_command(std::string_view line, CommandContext& context, std::ostream& out) {
  const std::size_t end = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, end);
  // Without a blank `end` is npos: substr(0, npos) gives the whole line as the name, but
  // substr(npos) would throw, hence the separate case. For "\x  on" the name is "\x" and the
  // argument "on".
  const std::string_view argument =
      end == std::string_view::npos ? std::string_view() : text::trim(line.substr(end));
  const Command* const command = find_command(name);
  if (command == nullptr) {
    complain(name, "unknown command (\\? lists the commands)");
    // False means the console goes on; a mistyped command does not end it.
    return false;
  }
  // Returns before the argument is looked at, so "\q now" quits too.
  if (command->run == nullptr) return true;
  command->run(Call{name, argument, line, context, out});
  return false;
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const Command& command : commands()) names.push_back(command.name);
  return names;
}

std::vector<std::string_view> command_argument_words(std::string_view command) {
  const Command* const found = find_command(command);
  // A name that is not in the table gives no words rather than an error, since completion may ask
  // about whatever was typed.
  if (found == nullptr) return {};
  return {found->completion.words.begin(), found->completion.words.end()};
}

bool command_takes_file(std::string_view command) {
  const Command* const found = find_command(command);
  return found != nullptr && found->completion.file;
}

}  // namespace zembrova::console
