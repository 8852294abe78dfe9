#include "console/statement_loop.h"

#include <iostream>
#include <optional>
#include <string>

#include "console/procedures.h"
#include "console/statement_rules.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kEditorPrompt = ">> ";
constexpr std::string_view kContinuationPrompt = "-> ";
constexpr std::string_view kSessionLost = "Session not found.";
constexpr std::string_view kSessionKilled = "The current session has been killed.";

// A whole statement, or how reading ended without one.
struct ReadStatement {
  std::optional<std::string> statement;
  ReadOutcome ending;    // meaningful when there is no statement
  bool command = false;  // the statement is a console command line
};

// The prompts of a statement's first line and of the lines after it.
struct Prompts {
  std::string first;
  std::string_view next;
};

// Whether a line is a console command: its first character other than blanks is "\".
bool is_command_line(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start != std::string_view::npos && line[start] == '\\';
}

ReadStatement read_statement(LineEditor& editor, const Prompts& prompts, bool commands) {
  StatementBuffer buffer;
  while (true) {
    ReadOutcome read = editor.read_line(buffer.empty() ? prompts.first : prompts.next);
    if (read.kind != ReadOutcome::Kind::kLine) return {std::nullopt, std::move(read)};
    if (commands && buffer.empty() && is_command_line(read.text)) {
      return {std::string(text::trim(read.text)), {}, true};
    }
    if (std::optional<std::string_view> statement = buffer.add_line(read.text)) {
      return {std::string(*statement), {}};
    }
  }
}

bool is_cancelled(const Status& outcome) { return !outcome && outcome.error().is_cancelled(); }

// Runs one piece of a server statement, logging in again when the session is gone. Fails when
// that login fails, and with the cancellation of a cancelled piece.
Status run_piece(Connection& connection, std::string_view piece, std::ostream& out) {
  Status outcome = connection.execute(piece, false);
  if (outcome || is_cancelled(outcome)) return outcome;
  switch (session_trouble(outcome.error())) {
    case SessionTrouble::kLost:
      out << "try again..." << std::endl;
      if (Status login = connection.reconnect(); !login) return login;
      // Whatever this second run gives, there is no further reconnection.
      if (Status again = connection.execute(piece, false); is_cancelled(again)) return again;
      return {};
    case SessionTrouble::kKilled:
      out << "Attempting to reconnect..." << std::endl;
      return connection.reconnect();
    case SessionTrouble::kNone:
      return {};
  }
  return {};
}

// run_entry, with a cancelled statement ending it with its cancellation.
Status dispatch(const std::string& statement, Connection& connection, ProcManager& procedures,
                std::ostream& out) {
  std::string upper = text::to_upper(statement);
  switch (classify_statement(upper)) {
    case StatementKind::kProcDefinition:
      define_proc(statement, procedures, out);
      return {};
    case StatementKind::kProcCall: {
      bool cancelled = false;
      call_proc(
          upper, procedures,
          [&connection, &cancelled](std::string_view body_statement) -> Status {
            if (cancelled) return {};  // the rest of a cancelled procedure is not run
            Status outcome = connection.execute(body_statement, true);
            cancelled = is_cancelled(outcome);
            return outcome;
          },
          out);
      return {};
    }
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

Status run_entry(const std::string& statement, Connection& connection, ProcManager& procedures,
                 std::ostream& out) {
  Status outcome = dispatch(statement, connection, procedures, out);
  return is_cancelled(outcome) ? Status{} : outcome;
}

Status run_statement_loop(LineEditor& editor, History& history, Connection& connection,
                          ProcManager& procedures, std::ostream& out, const LoopExtras& extras) {
  const bool prompt_in_editor = extras.on && editor.shows_prompt();
  bool save_failure_told = false;
  while (true) {
    const std::string status_prompt = std::string(connection.user()) + "@zembrova [" +
                                      std::to_string(connection.graph_id()) + "]> ";
    Prompts prompts{std::string(kEditorPrompt), kEditorPrompt};
    if (prompt_in_editor) {
      prompts = {status_prompt, kContinuationPrompt};
    } else {
      // A prompt that cannot be written is no reason to stop: the statement can still be typed.
      out << status_prompt << std::flush;
      out.clear();
    }

    ReadStatement read = read_statement(editor, prompts, extras.on && extras.run_command);
    const bool interrupted = read.ending.kind == ReadOutcome::Kind::kInterrupted ||
                             (read.statement && extras.take_interrupt && extras.take_interrupt());
    // With the extras Ctrl+C drops what was typed, and a new statement is read.
    if (extras.on && interrupted) continue;
    if (!read.statement) {
      if (read.ending.kind == ReadOutcome::Kind::kError) {
        out << "Error: " << read.ending.text << std::endl;
      } else {
        connection.logout();
      }
      return {};
    }
    const std::string& statement = *read.statement;
    if (statement == "quit" && !read.command) {
      connection.logout();
      out << "bye, " << text::debug_quote(connection.user()) << "!" << std::endl;
      return {};
    }

    if (history.add(statement)) editor.add_history(statement);
    if (Status saved = history.save(); !saved) {
      if (!extras.on) return saved;
      // As in many containers, a home that cannot be written is no reason to stop working.
      if (!save_failure_told) {
        std::cerr << "Attention: " << saved.error().carried()
                  << "; the history is kept in memory only" << std::endl;
        save_failure_told = true;
      }
    }

    if (read.command) {
      if (extras.run_command(statement)) {
        connection.logout();
        out << "bye, " << text::debug_quote(connection.user()) << "!" << std::endl;
        return {};
      }
      continue;
    }
    Status status =
        connection.cancellable([&] { return run_entry(statement, connection, procedures, out); });
    if (!status) return status;
  }
}

}  // namespace zembrova::console
