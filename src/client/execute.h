#pragma once
// Running one statement in an open session and printing its result batch by batch.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

#include "client/run_outcome.h"
#include "client/session.h"
#include "client/statement_progress.h"
#include "format/format.h"
#include "output/batch.h"
#include "output/graphml_document.h"
#include "output/property_names.h"
#include "protocol/query_client.h"
#include "text/control_chars.h"
#include "value/data_set.h"

namespace zembrova {

// Where a statement's output goes: its result rows, and its other lines; and how the server texts
// written to each show their control characters (decided by the streams they end up on, which
// may be other than these: a pager shows them on the terminal). The console decides them
// (console/output_routes.h); nothing here writes to a stream it was not given.
struct StatementStreams {
  std::FILE* rows;
  std::FILE* lines;
  // The lines for standard error in every format: "statement cancelled".
  std::FILE* notices = stderr;
  // The "error: " lines; nullptr: `lines`. (Where the console sends the other lines to a file,
  // the errors stay where a person sees them.)
  std::FILE* errors = nullptr;
  text::Controls rows_controls = text::Controls::kAsTheyAre;
  text::Controls lines_controls = text::Controls::kAsTheyAre;
  // For `errors` when it is set; `lines_controls` otherwise.
  text::Controls errors_controls = text::Controls::kAsTheyAre;
  // The GraphML document of the run that the graphml format adds the statement's graph to;
  // without one, the statement's graph is a document of its own.
  output::GraphmlDocument* document = nullptr;
  // The property names the session keeps (output/property_names.h) for the graph formats, which
  // name the properties by them and keep those of the result's schema values; nullptr: none.
  output::PropertyNames* names = nullptr;
};

// Told when a statement's run starts and stops waiting for its server (the console's progress
// line draws only meanwhile). Everything the run has written is flushed before waiting() and
// nothing is written before done_waiting() has returned.
class WaitObserver {
 public:
  virtual ~WaitObserver() = default;
  virtual void waiting() = 0;
  virtual void done_waiting() = 0;
};

// What the console's interactive extras change in a statement's run; the defaults change nothing.
struct StatementExtras {
  // Set by another thread (the console's Ctrl+C watcher) before it stops the stub's calls
  // (QueryServiceClient::stop_calls). Once it is set, no further batch is printed, and where the
  // statement stops (at its start, or at a call that then fails) standard error gets the line
  // "statement cancelled" instead of the "error: " line, the total line and the time line; the
  // run's outcome is a cancellation.
  const std::atomic<bool>* cancelled = nullptr;
  // Readable once the statement is cancelled (the watcher's StatementWatch::cancelled_fd), or
  // -1: ends a layout program that the boxart format runs after the last batch.
  int cancel_fd = -1;
  // Whether a batch in the failed state ends with an "error: " line giving the failure's debug
  // form after its rows, as -q reports it at the end of its run.
  bool report_failed_state = false;
  // Above 0, in the table format: a batch whose table would be wider than this many columns is
  // shown as vertical records (client/auto_vertical.h).
  std::size_t vertical_beyond = 0;
  // Shown each batch, with the label map, before it is written (the console learns the names for
  // its completion from it); may be empty.
  std::function<void(const output::Batch&, const value::LabelMap&)> seen;
  // Started when the first request goes out and counting each batch as it arrives (for \timing
  // and the progress line); may be null.
  StatementProgress* progress = nullptr;
  // Told of each wait for a batch; may be null.
  WaitObserver* waits = nullptr;
};

// Where a statement runs: a view of a session's stub, ids, batch size and statement parameters,
// which outlive the run.
struct StatementTarget {
  protocol::QueryServiceClient& stub;
  std::uint32_t graph_id;
  std::string_view session_id;
  std::int64_t batch_size;
  // Sent, names and values, in the `params` of every request of the statement; nullptr or empty:
  // the map stays empty.
  const ParamMap* params = nullptr;
};

// The target of `session`.
StatementTarget target_of(const Session& session);

// One statement's run: the session it runs in, the statement, and how its result is shown.
// Everything it refers to is borrowed for the run.
struct StatementRun {
  StatementTarget target;
  // Sent as it is.
  std::string_view statement;
  // Whether the "start executing statement: " line is left out (a procedure's statements).
  bool no_echo = false;
  format::Format format = format::Format::kTable;
  StatementStreams streams;
  StatementExtras extras = {};
};

// Runs run.statement and prints its result as it arrives, the result rows to streams.rows in
// `format` (output/result_writer.h), the other lines to streams.lines:
//   - unless no_echo, "start executing statement: <statement>" first;
//   - the rows of each batch (one table per batch in the table format): DataSetMsg batches, or
//     MessagePack batches whose label row, the last row of the first batch with rows, fills the
//     label map and is neither printed nor counted; each
//     followed by "batch@<n> rows:<rows> spends: <ms>ms" while more batches follow;
//   - after the last batch "total rows <rows> spends: <ms>ms", the wall-clock line
//     "SystemTime { tv_sec: <s>, tv_nsec: <ns> }" and an empty line; the run has finished.
// Every batch is fetched with the same request (one random request id per call), which carries
// the target's parameters. The next batch
// is asked for as soon as the current one has been received and accepted, unless it ends the
// statement, so that the server answers while the current batch prints; after a large batch the
// next one is also received and checked on a thread of its own meanwhile (client/batch_fetcher.h).
// Batches are printed in order, one at a time, and at most one is asked for ahead. A failed call
// prints "error: <status message>" and fails with the converted status; a payload that does not
// decode, or a label row not made of a list of UInt32 type ids and a list of String names, prints
// "error: <error text>" and fails with that error; a batch in state 0 fails with
// ResultUnavailable "Failed to fetch query result" after its rows. The "error: " lines go to
// streams.errors where it is set.
// The rows' stream is flushed before each wait for a batch, so that everything printed so far is
// visible while the console waits. Output that cannot be written (its reader has gone, the disk
// is full) ends the statement at once: nothing more is fetched or printed, and the outcome is an
// output failure with the system's reason.
// In the graph formats (dot, graphml, boxart) the result is written when the last batch has
// arrived, before the "total rows" line; a statement that fails writes none of its graph.
// The texts that came from the server (cells, column names, the status message after "error: ")
// show their control characters as the streams' controls say (text/control_chars.h).
// `extras` are what the console's interactive extras change (StatementExtras, above).
RunOutcome execute_query(const StatementRun& run);

}  // namespace zembrova
