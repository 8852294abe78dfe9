#include "console/statement_loop.h"

#include <optional>
#include <string>

#include "console/procedures.h"
#include "console/statement_rules.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kEditorPrompt = ">> ";
constexpr std::string_view kSessionLost = "Session not found.";
constexpr std::string_view kSessionKilled = "The current session has been killed.";

// A whole statement, or how reading ended without one.
struct ReadStatement {
  std::optional<std::string> statement;
  ReadOutcome ending;  // meaningful when there is no statement
};

ReadStatement read_statement(LineEditor& editor) {
  std::string buffer;
  while (true) {
    ReadOutcome read = editor.read_line(kEditorPrompt);
    if (read.kind != ReadOutcome::Kind::kLine) return {std::nullopt, std::move(read)};
    buffer += '\n';
    buffer += read.text;
    if (std::optional<std::string_view> statement = completed_statement(buffer)) {
      return {std::string(*statement), {}};
    }
  }
}

// Runs one piece of a server statement, logging in again when the session is gone. Fails only
// when that login fails.
Status run_piece(Connection& connection, std::string_view piece, std::ostream& out) {
  Status outcome = connection.execute(piece, false);
  if (outcome) return {};
  switch (session_trouble(outcome.error())) {
    case SessionTrouble::kLost:
      out << "try again..." << std::endl;
      if (Status login = connection.reconnect(); !login) return login;
      // Whatever this second run gives, there is no further reconnection.
      (void)connection.execute(piece, false);
      return {};
    case SessionTrouble::kKilled:
      out << "Attempting to reconnect..." << std::endl;
      return connection.reconnect();
    case SessionTrouble::kNone:
      return {};
  }
  return {};
}

Status dispatch(const std::string& statement, Connection& connection, ProcManager& procedures,
                std::ostream& out) {
  std::string upper = text::to_upper(statement);
  switch (classify_statement(upper)) {
    case StatementKind::kProcDefinition:
      define_proc(upper, procedures, out);
      return {};
    case StatementKind::kProcCall:
      call_proc(
          upper, procedures,
          [&connection](std::string_view body_statement) {
            return connection.execute(body_statement, true);
          },
          out);
      return {};
    case StatementKind::kServer:
      for (std::string_view piece : split_pieces(statement)) {
        if (Status status = run_piece(connection, piece, out); !status) return status;
      }
      return {};
  }
  return {};
}

}  // namespace

SessionTrouble session_trouble(const ErrorCode& error) {
  // The server's texts are all there is to go by: no kind of its own marks either ending.
  const std::string message = error.message();
  if (message.find(kSessionLost) != std::string::npos) return SessionTrouble::kLost;
  if (message.find(kSessionKilled) != std::string::npos) return SessionTrouble::kKilled;
  return SessionTrouble::kNone;
}

Status run_statement_loop(LineEditor& editor, History& history, Connection& connection,
                          ProcManager& procedures, std::ostream& out) {
  while (true) {
    // A prompt that cannot be written is no reason to stop: the statement can still be typed.
    out << connection.user() << "@zembrova [" << connection.graph_id() << "]> " << std::flush;
    out.clear();

    ReadStatement read = read_statement(editor);
    if (!read.statement) {
      if (read.ending.kind == ReadOutcome::Kind::kError) {
        out << "Error: " << read.ending.text << std::endl;
      } else {
        connection.logout();
      }
      return {};
    }
    const std::string& statement = *read.statement;
    if (statement == "quit") {
      connection.logout();
      out << "bye, " << text::debug_quote(connection.user()) << "!" << std::endl;
      return {};
    }

    if (history.add(statement)) editor.add_history(statement);
    if (Status saved = history.save(); !saved) return saved;

    if (Status status = dispatch(statement, connection, procedures, out); !status) return status;
  }
}

}  // namespace zembrova::console
