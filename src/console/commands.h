#pragma once
// The interactive console's backslash commands (with the interactive extras on): a line whose
// first character other than blanks is "\" is run here and never sent to the server.
//
// Each command is one row of the table in commands.cc: its name, its arguments as \? shows
// them, its help line, what completes its argument, and its handler. \? lists the rows and
// completion reads them, so a new command is a new row.
//
//   \?                  lists the commands
//   \q                  quits
//   \x [on|off|auto]    vertical records on, off (table), or for batches wider than the terminal
//   \format [NAME]      shows or sets the output format
//   \pager [COMMAND|off] shows or sets the pager
//   \o [FILE]           sends results to FILE (emptied first), or back to standard output
//                       (error lines stay where they were); a FIFO is waited for until read
//   \i FILE             runs the statements of the regular file FILE as -f does, stopping at
//                       the first failure
//   \e                  edits the last entry in $VISUAL or $EDITOR (else vi), then runs it
//                       (console/edit_command.h)
//   \set [NAME [VALUE]] sets a statement parameter, or lists them (console/param_lines.h)
//   \unset NAME         removes a statement parameter
//   \gset [PREFIX]      stores the last result's one row as statement parameters; after the
//                       text of a statement, runs it first (console/statement_loop.h)
//   \conninfo           shows the user, the endpoint, TLS, the graph and the session id
//   \timing [on|off]    each statement followed by its time on standard error, or not; without
//                       an argument, switches
//   \repeat N [STATEMENT] runs the statement (else the last one) N times, shows the first
//                       run's result and the figures of all (console/feedback_commands.h)
//   \watch [SECONDS] [count=N] runs the last statement every SECONDS until Ctrl+C or N runs
//   \graph [WHAT]       draws the last result's graph as text or an image, writes it to a file,
//                       or runs a statement and draws its graph (console/graph_command.h)

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "client/run_outcome.h"
#include "console/figures_text.h"
#include "console/last_result.h"
#include "console/output_file.h"
#include "error/error_code.h"
#include "format/format.h"
#include "output/graph.h"
#include "picture/picture.h"
#include "settings/client_config.h"

namespace zembrova::console {

// How the statements of the interactive console show their results, as the commands set it.
// The console's output (console/console_output.h) owns it, with its \o file.
struct Display {
  // Set, with auto_vertical, through CommandContext::set_format.
  format::Format format = format::Format::kTable;
  // \x auto: in the table format, a batch wider than the terminal is shown as vertical records.
  bool auto_vertical = false;
  std::string pager;  // empty: none
  // \o: the file that takes what would go to standard output; nullptr: none. Set through
  // CommandContext::send_results_to.
  std::unique_ptr<OutputFile> file;
};

// What the commands act on: the interactive console's session.
class CommandContext {
 public:
  virtual ~CommandContext() = default;
  virtual Display& display() = 0;
  // Sets the output format and whether "\x auto" is on. Prompts and messages follow the format
  // from now on, this command's own message too: on standard error in the data-only formats,
  // as when the format was chosen at start-up (console/output_routes.h).
  virtual void set_format(format::Format format, bool auto_vertical) = 0;
  // Sends the results to `file` from the next statement on, or to standard output again
  // (nullptr), and says where they go ("results go to FILE"). The file they went to before is
  // closed (OutputFile::close); a failure to write it is reported as the write error it is.
  virtual void send_results_to(std::unique_ptr<OutputFile> file) = 0;
  // Runs `work`, which may block, so that Ctrl+C calls `interrupt` on another thread to make it
  // return; whether Ctrl+C came (OutputFile::Interruptible).
  virtual bool interruptible(const std::function<void()>& work,
                             const std::function<void()>& interrupt) = 0;
  // The session's statement parameters, which every statement sends; \set and \unset change
  // them for the rest of the session, over a new login too.
  virtual ParamMap& params() = 0;
  // What the statement that ran last gave, for \gset.
  virtual const LastResult& last_result() const = 0;
  // The lines \conninfo prints.
  virtual std::string connection_info() const = 0;
  // \timing: whether each statement is followed by its timing line.
  virtual bool timing() const = 0;
  virtual void set_timing(bool on) = 0;
  // Runs one statement of a \i file as -f runs it (with its echo line); whether it finished: one
  // that did not (it failed, was cancelled or its output failed) stops the file.
  virtual bool run_file_statement(std::string_view statement) = 0;
  // Runs an entry as if it had been typed (\e): it is kept in the history, the line editor's
  // list and the history file as a typed statement is, then run.
  virtual void run_entry(const std::string& entry) = 0;
  // The newest history entry other than a command line, if any.
  virtual std::optional<std::string> last_entry() const = 0;
  // Runs `work`, which runs statements through run_measured, so that Ctrl+C cancels the statement
  // that runs and ends a pause (pause).
  virtual void cancellable(const std::function<void()>& work) = 0;
  // One run of `statement`, sent as it is (no procedure, no second login): its result shown as a
  // typed statement's, or else discarded but for its error lines; how it ended and what it took.
  struct Measured {
    RunOutcome outcome;
    RunFigures figures;
  };
  virtual Measured run_measured(std::string_view statement, bool shown) = 0;
  // Within cancellable: waits `time` unless Ctrl+C comes first; whether the whole time passed.
  virtual bool pause(std::chrono::milliseconds time) = 0;
  // Drops the Ctrl+C that came while a program of the console's own had the terminal (\e's
  // editor): they were that program's, not the next statement's or read's.
  virtual void drop_interrupts() = 0;
  // The descriptor that becomes readable on Ctrl+C (InterruptChannel::fd), for a wait of the
  // console's own outside a statement (a layout of \graph); -1 without one.
  virtual int interrupt_fd() const = 0;
  // The graph of the last statement's result, if it finished (console/last_graph.h); nullptr
  // otherwise.
  virtual const output::Graph* last_graph() const = 0;
  // How \graph shows a graph: the graph_view setting.
  virtual GraphView graph_view() const = 0;
  // What the terminal shows: its image protocol, found the first time this is asked in the
  // session, and its size now.
  virtual picture::TerminalView terminal_view() = 0;
};

// Runs the command `line` (trimmed, starting with "\"): its messages go to `out`, an unknown
// command or a bad argument gives one line on standard error. Returns whether it was \q.
bool run_command(std::string_view line, CommandContext& context, std::ostream& out);

// The command names with their backslash ("\x"), in the order of \?.
std::vector<std::string_view> command_names();

// The words a command's argument may be, for completion, as its row gives them: "on", "off",
// "auto" for \x, the format names for \format, "off" for \pager; empty for the others.
std::vector<std::string_view> command_argument_words(std::string_view command);

// Whether the command's argument is a file name, as its row says (\i, \o).
bool command_takes_file(std::string_view command);

}  // namespace zembrova::console
