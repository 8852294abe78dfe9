#pragma once
// The interactive statement cycle, apart from the terminal and the server: it reads lines from a
// LineEditor and talks to the server through a Connection, so that it can run against fakes.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string_view>

#include "client/proc_manager.h"
#include "client/run_outcome.h"
#include "console/entry_recorder.h"
#include "console/line_editor.h"
#include "error/error_code.h"

namespace zembrova::console {

// The open session as the loop uses it.
class Connection {
 public:
  virtual ~Connection() = default;
  // The user of the first login, kept across reconnections.
  virtual std::string_view user() const = 0;
  // The graph of the current session.
  virtual std::uint32_t graph_id() const = 0;
  // Runs one statement in the current session, printing its result (and, unless no_echo, the
  // statement first).
  virtual RunOutcome execute(std::string_view statement, bool no_echo) = 0;
  // Logs in again and continues in the new session.
  virtual Status reconnect() = 0;
  // Closes the current session; the outcome does not matter to the loop.
  virtual void logout() = 0;
  // Runs `work`, the statements of one entry, so that Ctrl+C cancels them where the console
  // does so (the interactive extras); here it simply runs it.
  virtual void cancellable(const std::function<void()>& work) { work(); }
};

// What the interactive extras change in the loop; the defaults leave it as it is without them.
struct LoopExtras {
  bool on = false;
  // Takes a Ctrl+C that came while a line was read and that the editor did not take itself
  // (piped input); true when there was one. May be empty.
  std::function<bool()> take_interrupt;
  // Runs a console command line (console/commands.h); returns whether the console is to quit.
  // May be empty: then a command line is a statement like any other.
  std::function<bool(std::string_view line)> run_command;
  // Called before each line is read with the statement's lines read before it, each after a line
  // feed (empty before its first line): what Tab completion looks back on. May be empty.
  std::function<void(std::string_view earlier_lines)> reading;
};

// What a failed statement says of its session: gone ("Session not found." anywhere in the
// error's display text), killed ("The current session has been killed."), or neither.
enum class SessionTrouble { kNone, kLost, kKilled };
SessionTrouble session_trouble(const ErrorCode& error);

// Runs statement cycles until "quit", end of input or interrupt (each with a logout) or an
// editor error (printed as "Error: " and its debug form, without logout); all of these end with
// success. Each cycle prints the status prompt "USER@zembrova [GRAPH]> " to `out`, reads lines
// with the prompt ">> " until the statement is complete, records it in `entries` (the history,
// the editor's list and the history file), then defines or calls a local procedure (kept in
// `procedures`) or runs the statement's pieces, logging in again when the server reports a lost
// or killed session. Fails when the history cannot be saved (unless `entries` only warns of it)
// or a new login fails.
//
// With extras.on: an editor that shows prompts shows the status prompt on the first line of a
// statement and "-> " on the lines after it (nothing is printed before the read); Ctrl+C while
// a statement is read drops it, over all its lines, and a new statement is read; a first line
// whose first character other than blanks is "\" is a console command (stored in the history
// like a statement, then run); and the statements of each entry run through
// Connection::cancellable, a cancelled one ending the entry.
Status run_statement_loop(LineEditor& editor, EntryRecorder& entries, Connection& connection,
                          ProcManager& procedures, std::ostream& out,
                          const LoopExtras& extras = {});

// Runs one entry (a statement as the loop reads it) as the loop does: a local procedure
// definition or call, or the statement's pieces, logging in again when the server reports a lost
// or killed session. A cancelled statement ends the entry. Fails only when a new login fails.
Status run_entry(const std::string& statement, Connection& connection, ProcManager& procedures,
                 std::ostream& out);

}  // namespace zembrova::console
