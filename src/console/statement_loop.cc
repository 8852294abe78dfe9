#include "console/statement_loop.h"

#include <iostream>
#include <optional>
#include <string>

#include "console/param_lines.h"
#include "console/procedures.h"
#include "console/statement_rules.h"
#include "text/statement_tokens.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kEditorPrompt = ">> ";
constexpr std::string_view kContinuationPrompt = "-> ";
// run_piece recognises a lost or killed session by finding these texts anywhere in the error's
// display text, so they must match its wording and case exactly.
constexpr std::string_view kSessionLost = "Session not found.";
constexpr std::string_view kSessionKilled = "The current session has been killed.";

// A whole statement, or how reading ended without one.
struct ReadStatement {
  std::optional<std::string> statement;
  ReadOutcome ending;    // meaningful when there is no statement
  bool command = false;  // the statement is a console command line
  // The \gset command line that ended the statement, to run after it.
  std::optional<std::string> then_command{};
};

// A line that ends with "\gset [PREFIX]" (at its start or after a blank): the text before it and
// the command.
std::optional<std::pair<std::string_view, std::string_view>> split_gset(std::string_view line) {
  constexpr std::string_view kGset = "\\gset";
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  line = text::trim(line);
  const std::size_t at = line.rfind(kGset);
  if (at == std::string_view::npos || (at > 0 && !blank(line[at - 1]))) return std::nullopt;
  const std::string_view after = line.substr(at + kGset.size());
  if (!after.empty() && !blank(after.front())) return std::nullopt;  // "\gsetting"
  if (text::trim(after).find_first_of(" \t") != std::string_view::npos) return std::nullopt;
  return std::pair(line.substr(0, at), line.substr(at));
}

// The prompts of a statement's first line and of the lines after it.
struct Prompts {
  std::string first;
  std::string_view next;
};

ReadStatement read_statement(LineEditor& editor, const Prompts& prompts, bool commands,
                             const std::function<void(std::string_view)>& reading) {
  StatementBuffer buffer;
  while (true) {
    if (reading) reading(buffer.text());
    ReadOutcome read = editor.read_line(buffer.empty() ? prompts.first : prompts.next);
    if (read.kind != ReadOutcome::Kind::kLine) return {std::nullopt, std::move(read)};
    if (commands && buffer.empty() && text::command_begin(read.text) != std::string_view::npos) {
      // A parameter's value is the rest of its line as typed, its trailing blanks too.
      const std::string_view line =
          is_param_line(read.text)
              ? std::string_view(read.text).substr(read.text.find_first_not_of(" \t"))
              : text::trim(read.text);
      return {std::string(line), {}, true};
    }
    // "\gset" after a statement's text ends the statement, as ";" would, and takes its result.
    if (const auto gset = commands ? split_gset(read.text) : std::nullopt) {
      const std::string statement(
          text::trim(std::string(buffer.text()) + "\n" + std::string(gset->first)));
      if (statement.empty()) return {std::string(gset->second), {}, true};
      return {statement, {}, false, std::string(gset->second)};
    }
    if (std::optional<std::string_view> statement = buffer.add_line(read.text)) {
      return {std::string(*statement), {}};
    }
  }
}

// What comes after a piece of an entry: the next piece, unless the piece was cancelled.
enum class AfterPiece { kGoOn, kStop };

AfterPiece after(const RunOutcome& outcome) {
  return outcome.is_cancelled() ? AfterPiece::kStop : AfterPiece::kGoOn;
}

// Runs one piece of a server statement, logging in again when the session is gone. Fails when
// that login fails.
Result<AfterPiece> run_piece(Connection& connection, std::string_view piece, std::ostream& out) {
  const RunOutcome outcome = connection.execute(piece, false);
  const ErrorCode* const failure = outcome.failure();
  if (failure == nullptr) return after(outcome);
  switch (session_trouble(*failure)) {
    case SessionTrouble::kLost:
      out << "try again..." << std::endl;
      if (Status login = connection.reconnect(); !login) return tl::unexpected(login.error());
      // Whatever this second run gives, there is no further reconnection.
      return after(connection.execute(piece, false));
    case SessionTrouble::kKilled:
      out << "Attempting to reconnect..." << std::endl;
      if (Status login = connection.reconnect(); !login) return tl::unexpected(login.error());
      return AfterPiece::kGoOn;
    case SessionTrouble::kNone:
      return AfterPiece::kGoOn;
  }
  return AfterPiece::kGoOn;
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
  std::string upper = text::to_upper(statement);
  switch (classify_statement(upper)) {
    case StatementKind::kProcDefinition:
      define_proc(statement, procedures, out);
      return {};
    case StatementKind::kProcCall: {
      bool cancelled = false;
      call_proc(
          upper, procedures,
          [&connection, &cancelled](std::string_view body_statement) {
            // The rest of a cancelled procedure is not run.
            if (cancelled) return RunOutcome::cancelled();
            RunOutcome outcome = connection.execute(body_statement, true);
            cancelled = outcome.is_cancelled();
            return outcome;
          },
          out);
      return {};
    }
    case StatementKind::kServer:
      for (std::string_view piece : split_pieces(statement)) {
        Result<AfterPiece> next = run_piece(connection, piece, out);
        if (!next) return tl::unexpected(std::move(next.error()));
        if (*next == AfterPiece::kStop) return {};
      }
      return {};
  }
  return {};
}

Status run_statement_loop(LineEditor& editor, EntryRecorder& entries, Connection& connection,
                          ProcManager& procedures, std::ostream& out, const LoopExtras& extras) {
  const bool prompt_in_editor = extras.on && editor.shows_prompt();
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

    ReadStatement read =
        read_statement(editor, prompts, extras.on && extras.run_command, extras.reading);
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

    if (Status recorded = entries.record(statement); !recorded) return recorded;

    if (read.command) {
      if (extras.run_command(statement)) {
        connection.logout();
        out << "bye, " << text::debug_quote(connection.user()) << "!" << std::endl;
        return {};
      }
      continue;
    }
    Status status;
    connection.cancellable([&] { status = run_entry(statement, connection, procedures, out); });
    if (!status) return status;
    if (read.then_command) {
      if (Status recorded = entries.record(*read.then_command); !recorded) return recorded;
      (void)extras.run_command(*read.then_command);
    }
  }
}

}  // namespace zembrova::console
