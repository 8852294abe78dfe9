#pragma once
// The interactive statement cycle, apart from the terminal and the server: it reads lines from a
// LineEditor and talks to the server through a Connection, so that it can run against fakes.

#include <cstdint>
#include <ostream>
#include <string_view>

#include "client/proc_manager.h"
#include "console/history.h"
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
  virtual Status execute(std::string_view statement, bool no_echo) = 0;
  // Logs in again and continues in the new session.
  virtual Status reconnect() = 0;
  // Closes the current session; the outcome does not matter to the loop.
  virtual void logout() = 0;
};

// What a failed statement says of its session: gone ("Session not found." anywhere in the
// error's display text), killed ("The current session has been killed."), or neither.
enum class SessionTrouble { kNone, kLost, kKilled };
SessionTrouble session_trouble(const ErrorCode& error);

// Runs statement cycles until "quit", end of input or interrupt (each with a logout) or an
// editor error (printed as "Error: " and its debug form, without logout); all of these end with
// success. Each cycle prints the status prompt "USER@zembrova [GRAPH]> " to `out`, reads lines
// with the prompt ">> " until the statement is complete, adds it to `history` (and the editor)
// and saves the history, then defines or calls a local procedure (kept in `procedures`) or runs
// the statement's pieces, logging in again when the server reports a lost or killed session.
// Fails when the history cannot be saved or a new login fails.
Status run_statement_loop(LineEditor& editor, History& history, Connection& connection,
                          ProcManager& procedures, std::ostream& out);

}  // namespace zembrova::console
