#pragma once
// The interactive console's backslash commands (with the interactive extras on): a line whose
// first character other than blanks is "\" is run here and never sent to the server.
//
//   \?                  lists the commands
//   \q                  quits
//   \x [on|off|auto]    vertical records on, off (table), or for batches wider than the terminal
//   \format [NAME]      shows or sets the output format
//   \pager [COMMAND|off] shows or sets the pager
//   \o [FILE]           sends results to FILE (emptied first), or back to standard output
//   \i FILE             runs the statements of FILE as -f does, stopping at the first failure
//   \e                  edits the last entry in $VISUAL or $EDITOR (else vi), then runs it
//   \conninfo           shows the user, the endpoint, TLS, the graph and the session id

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "error/error_code.h"
#include "format/format.h"

namespace zembrova::console {

// How the statements of the interactive console show their results, as the commands set it.
struct Display {
  format::Format format = format::Format::kTable;
  // \x auto: in the table format, a batch wider than the terminal is shown as vertical records.
  bool auto_vertical = false;
  std::string pager;  // empty: none
  // \o: the stream that takes what would go to standard output, and its path; nullptr: none.
  std::FILE* file = nullptr;
  std::string file_path;
};

// What the commands act on: the interactive console's session.
class CommandContext {
 public:
  virtual ~CommandContext() = default;
  virtual Display& display() = 0;
  // The lines \conninfo prints.
  virtual std::string connection_info() const = 0;
  // Runs one statement of a \i file as -f runs it (with its echo line); its failure stops the
  // file.
  virtual Status run_file_statement(std::string_view statement) = 0;
  // Runs an entry as if it had been typed (\e).
  virtual void run_entry(const std::string& entry) = 0;
  // The newest history entry other than a command line, if any.
  virtual std::optional<std::string> last_entry() const = 0;
};

// Runs the command `line` (trimmed, starting with "\"): its messages go to `out`, an unknown
// command or a bad argument gives one line on standard error. Returns whether it was \q.
bool run_command(std::string_view line, CommandContext& context, std::ostream& out);

// The command names with their backslash ("\x"), in the order of \?.
std::vector<std::string_view> command_names();

// The words a command's argument may be, for completion: "on", "off", "auto" for \x, the format
// names for \format, "off" for \pager; empty for the others.
std::vector<std::string_view> command_argument_words(std::string_view command);

// Whether the command's argument is a file name (\i, \o).
bool command_takes_file(std::string_view command);

}  // namespace zembrova::console
