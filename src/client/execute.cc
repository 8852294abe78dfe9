#include "client/execute.h"

#include <fmt/format.h>
#include <uuid/uuid.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "client/auto_vertical.h"
#include "client/batch_fetcher.h"
#include "client/timer.h"
#include "output/batch.h"
#include "output/result_writer.h"
#include "text/control_chars.h"
#include "text/output.h"
#include "value/data_set.h"

namespace zembrova {
namespace {

constexpr std::string_view kCancelled = "statement cancelled";

// Writes a line other than result rows. On the rows' stream it goes through the same stream as
// the table printers, so lines and tables keep their order.
std::error_code print(std::FILE* stream, std::string_view text) {
  return text::write_to(stream, text);
}

// Ends the statement when its output could not be written: a result nobody sees is not worth
// fetching further, and the run must not end as if it had been shown.
RunOutcome stop_writing(std::error_code failed) {
  return RunOutcome::output_failed(failed.message());
}

// A random (version 4) UUID in its 36-character lower-case hyphenated form.
std::string new_request_id() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  char text[37];
  uuid_unparse_lower(bytes, text);
  return text;
}

// The current wall-clock time as "SystemTime { tv_sec: S, tv_nsec: NS }" and a line break.
std::string wall_clock_line() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return fmt::format("SystemTime {{ tv_sec: {}, tv_nsec: {} }}\n", now.tv_sec, now.tv_nsec);
}

// Prints "error: <shown>" and fails with `error`; `shown` came from the server and shows its
// control characters as `controls` says. The statement has failed whether or not the line can be
// written; the console checks standard output once more at the end of the run.
RunOutcome print_failure(std::FILE* stream, text::Controls controls, std::string_view shown,
                         ErrorCode error) {
  std::string line = "error: ";
  text::append_shown(line, shown, controls);
  line += '\n';
  (void)print(stream, line);
  (void)text::flush(stream);
  return RunOutcome::failed(std::move(error));
}

// Ends a statement that was cancelled: what it printed so far is shown, then its one line.
RunOutcome report_cancelled(const StatementStreams& streams) {
  (void)text::flush(streams.rows);
  (void)text::write_to(streams.notices, std::string(kCancelled) + "\n");
  (void)text::flush(streams.notices);
  return RunOutcome::cancelled();
}

bool is_set(const std::atomic<bool>* flag) { return flag != nullptr && flag->load(); }

// The stream of the "error: " lines, and how server texts show there.
std::FILE* error_stream(const StatementStreams& streams) {
  return streams.errors != nullptr ? streams.errors : streams.lines;
}
text::Controls error_controls(const StatementStreams& streams) {
  return streams.errors != nullptr ? streams.errors_controls : streams.lines_controls;
}

}  // namespace

StatementTarget target_of(const Session& session) {
  return {.stub = *session.stub,
          .graph_id = session.graph_id,
          .session_id = session.session_id,
          .batch_size = session.batch_size,
          .params = &session.config.params};
}

RunOutcome execute_query(const StatementRun& run) {
  const StatementStreams& streams = run.streams;
  const StatementExtras& extras = run.extras;
  const format::Format format = run.format;
  std::FILE* const rows = streams.rows;
  std::FILE* const lines = streams.lines;
  if (is_set(extras.cancelled)) return report_cancelled(streams);
  if (extras.progress != nullptr) extras.progress->start();
  if (!run.no_echo) {
    if (auto failed = print(lines, fmt::format("start executing statement: {}\n", run.statement))) {
      return stop_writing(failed);
    }
  }
  const std::unique_ptr<output::ResultWriter> writer =
      extras.vertical_beyond > 0 && format == format::Format::kTable
          ? make_auto_vertical_writer(extras.vertical_beyond, rows, streams.rows_controls)
          : output::make_result_writer(format, rows, streams.rows_controls,
                                       {.document = streams.document,
                                        .messages = lines,
                                        .names = streams.names,
                                        .layout = {.cancel_fd = extras.cancel_fd}});

  query::ClientRequest request;
  request.set_request_id(new_request_id());
  request.set_graph_id(run.target.graph_id);
  request.set_statement(std::string(run.statement));
  request.set_session_id(std::string(run.target.session_id));
  request.set_aux_value(0);
  // The field is unsigned; a negative setting goes out as its two's complement.
  request.set_batch_size(static_cast<std::uint64_t>(run.target.batch_size));
  if (run.target.params != nullptr) {
    for (const auto& [name, param] : *run.target.params) {
      (*request.mutable_params())[name] = param.value;
    }
  }

  BatchFetcher fetcher(run.target.stub, request);
  std::uint32_t batch_number = 0;
  std::uint64_t total_rows = 0;
  const DurationTimer total_timer;
  while (true) {
    // What was printed so far is shown before waiting on the server.
    if (auto failed = text::flush(rows)) return stop_writing(failed);
    if (extras.waits != nullptr) extras.waits->waiting();
    auto fetched = fetcher.next();
    if (extras.waits != nullptr) extras.waits->done_waiting();
    // A batch that arrived after the cancellation is not shown either.
    if (is_set(extras.cancelled)) return report_cancelled(streams);
    if (!fetched) {
      return print_failure(error_stream(streams), error_controls(streams), fetched.error().shown,
                           std::move(fetched.error().error));
    }
    const BatchFetcher::Batch& batch = **fetched;
    if (extras.progress != nullptr) {
      extras.progress->count_batch(batch.rows, batch.bytes,
                                   batch.state == BatchFetcher::kStateFinished);
    }
    const auto write = [&](const output::Batch& shown) {
      if (extras.seen) extras.seen(shown, fetcher.labels());
      return writer->write_batch(shown);
    };
    const std::error_code written =
        batch.result != nullptr
            ? write(output::ProtocolBatch(*batch.result))
            : write(output::RecordBatch(*batch.data_set, fetcher.labels()));
    if (written) return stop_writing(written);
    total_rows += batch.rows;

    if (batch.state == BatchFetcher::kStateFailed) {
      ErrorCode failed(ErrorKind::ResultUnavailable, "Failed to fetch query result");
      if (extras.report_failed_state) {
        (void)print(error_stream(streams), "error: " + failed.debug() + "\n");
        (void)text::flush(error_stream(streams));
      }
      (void)text::flush(lines);
      return RunOutcome::failed(std::move(failed));
    }
    if (batch.state == BatchFetcher::kStateFinished) {
      if (auto failed = writer->finish()) return stop_writing(failed);
      const std::string total = fmt::format("total rows {} spends: {}ms\n", total_rows,
                                            total_timer.total_elapsed_millis());
      std::error_code failed = print(lines, total + wall_clock_line() + "\n");
      if (!failed) failed = text::flush(lines);
      if (failed) return stop_writing(failed);
      return RunOutcome::finished();
    }
    if (auto failed = print(lines, fmt::format("batch@{} rows:{} spends: {}ms\n", batch_number,
                                               batch.rows, batch.timer.total_elapsed_millis()))) {
      return stop_writing(failed);
    }
    ++batch_number;
  }
}

}  // namespace zembrova
