#include "console/run_modes.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "client/execute.h"
#include "console/cancellation.h"
#include "console/output_routes.h"
#include "console/param_lines.h"
#include "console/progress_line.h"
#include "text/byte_count.h"
#include "text/file_text.h"
#include "text/output.h"
#include "text/statement_scanner.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kNotUtf8 = "the file is not UTF-8 text";

// The length of the part of bytes that ends where a code point ends: a sequence cut off at the
// end (at most three bytes, found by its lead byte) is left for the next read to complete.
std::size_t complete_prefix(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, size); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if (byte < 0x80) return size;  // continuation bytes after it are ill-formed anyway
    if (byte >= 0xc0) {
      const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : 2;
      return length > back ? size - back : size;
    }
  }
  return size;
}

}  // namespace

std::vector<std::string_view> file_statements(std::string_view text) {
  return text::script_statements(text);
}

RunOutcome run_statements(Session& session, std::string_view text, const format::Settings& output,
                          bool cancellable, bool param_lines) {
  // The graphml format writes the statements' graphs into one document, ended with the run.
  output::GraphmlDocument document;
  StatementStreams streams = standard_streams(output);
  streams.document = &document;
  // With the extras the run is one session whose schema values name the properties of the
  // graphs after them.
  output::PropertyNames names;
  if (cancellable) streams.names = &names;
  std::optional<InterruptChannel> interrupts;
  if (cancellable) interrupts.emplace();
  protocol::QueryServiceClient& stub = *session.stub;
  const bool progress_line = cancellable && session.config.progress && output.terminals.err;
  // Runs one statement; the outcome that ends the run, if it does.
  const auto run_one = [&](std::string_view statement) -> std::optional<RunOutcome> {
    std::optional<StatementWatch> watch;
    StatementExtras extras;
    if (interrupts) {
      watch.emplace(*interrupts, [&stub] { stub.stop_calls(); });
      extras.cancelled = &watch->cancelled();
      extras.cancel_fd = watch->cancelled_fd();
    }
    std::optional<ProgressLine> line;
    if (progress_line) {
      line.emplace(STDERR_FILENO);
      line->attach(extras);
    }
    RunOutcome executed = execute_query({.target = target_of(session),
                                         .statement = statement,
                                         .format = output.format,
                                         .streams = streams,
                                         .extras = std::move(extras)});
    line.reset();
    if (watch) {
      watch->stop();
      stub.resume_calls();
      if (watch->cancelled()) {
        (void)document.finish(streams.rows);  // the graphs before it still make a whole document
        // A Ctrl+C as the statement ended stops the run all the same.
        const InterruptChannel::AsBefore as_before(*interrupts);
        (void)logout(stub, session.session_id);
        return RunOutcome::cancelled();
      }
    }
    if (!executed.is_finished()) {
      (void)document.finish(streams.rows);
      return executed;
    }
    return std::nullopt;
  };
  const std::vector<FilePiece> pieces =
      param_lines ? file_pieces(text) : std::vector<FilePiece>{{.text = text}};
  for (const FilePiece& piece : pieces) {
    if (piece.param_line) {
      const tl::expected<std::string, std::string> done =
          apply_param_line(piece.text, session.config.params);
      if (!done) {
        (void)document.finish(streams.rows);
        return RunOutcome::failed(ErrorCode(ErrorKind::BadKey, done.error()));
      }
      if (std::error_code failed = text::write_to(streams.lines, *done)) {
        return RunOutcome::output_failed(failed.message());
      }
      continue;
    }
    for (std::string_view statement : file_statements(piece.text)) {
      if (std::optional<RunOutcome> ended = run_one(statement)) return std::move(*ended);
    }
  }
  if (std::error_code failed = document.finish(streams.rows)) {
    return RunOutcome::output_failed(failed.message());
  }
  // A Ctrl+C after the last statement's watch still ends the run as interrupted.
  const bool interrupted = interrupts && interrupts->take();
  interrupts.reset();
  // The run is over whatever the server answers: a session it cannot close is its own concern.
  (void)logout(stub, session.session_id);
  if (interrupted) return RunOutcome::cancelled();
  return RunOutcome::finished();
}

tl::expected<std::string, std::string> read_statement_file(const std::string& path,
                                                           std::size_t max_bytes,
                                                           text::FileKinds kinds) {
  std::size_t checked = 0;  // the bytes found to be UTF-8 so far
  // Each read is checked as it comes, so that binary input is refused long before its end.
  const text::FileTextCheck utf8_so_far = [&checked](std::string_view so_far) {
    const std::size_t ready = complete_prefix(so_far);
    if (!text::is_utf8(so_far.substr(checked, ready - checked))) {
      return std::optional<std::string>(kNotUtf8);
    }
    checked = ready;
    return std::optional<std::string>();
  };
  tl::expected<std::string, text::FileTextError> content =
      text::read_file_text(path, max_bytes, kinds, utf8_so_far);
  if (!content && content.error().kind == text::FileTextError::Kind::kTooLarge) {
    return tl::unexpected("the file " + path + " is larger than " +
                          text::byte_count_text(max_bytes));
  }
  if (!content) return tl::unexpected(std::move(content.error().reason));
  if (!text::is_utf8(std::string_view(*content).substr(checked))) {
    return tl::unexpected(std::string(kNotUtf8));
  }
  return std::move(*content);
}

}  // namespace zembrova::console
