#pragma once
// Running one statement in an open session and printing its result batch by batch.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "error/error_code.h"
#include "output/format.h"
#include "protocol/query_client.h"
#include "text/control_chars.h"

namespace zembrova {

// Runs `statement` and prints its result as it arrives, the result rows to standard output in
// `format` (output/result_writer.h), the other lines to output::message_stream(format):
//   - unless no_echo, "start executing statement: <statement>" first;
//   - the rows of each batch (one table per batch in the table format): DataSetMsg batches, or
//     MessagePack batches whose label row, the last row of the first batch with rows, fills the
//     label map and is neither printed nor counted; each
//     followed by "batch@<n> rows:<rows> spends: <ms>ms" while more batches follow;
//   - after the last batch "total rows <rows> spends: <ms>ms", the wall-clock line
//     "SystemTime { tv_sec: <s>, tv_nsec: <ns> }" and an empty line.
// Every batch is fetched with the same request (one random request id per call). The next batch
// is asked for as soon as the current one has been received and accepted, unless it ends the
// statement, so that the server answers while the current batch prints; after a large batch the
// next one is also received and checked on a thread of its own meanwhile (client/batch_fetcher.h).
// Batches are printed in order, one at a time, and at most one is asked for ahead. A failed call
// prints "error: <status message>" and returns the converted status; a payload that does not
// decode, or a label row not made of a list of UInt32 type ids and a list of String names, prints
// "error: <error text>" and returns that error; a batch in state 0 fails with ResultUnavailable
// "Failed to fetch query result" after its rows.
// The rows' stream is flushed before each wait for a batch, so that everything printed so far is
// visible while the console waits. Output that cannot be written (its reader has gone, the disk
// is full) ends the statement at once: nothing more is fetched or printed, and the call fails
// with a write failure (see write_failure).
// On a stream that `terminals` names a terminal, the texts that came from the server (cells,
// column names, the status message after "error: ") show their control characters in visible
// form (text/control_chars.h); elsewhere they are written byte for byte.
Status execute_query(protocol::QueryServiceClient& stub, std::uint32_t graph_id,
                     std::string_view session_id, std::string_view statement,
                     std::int64_t batch_size, bool no_echo,
                     output::Format format = output::Format::kTable,
                     output::Terminals terminals = {});

// Where a statement's output goes: its result rows, and its other lines; and how the server texts
// written to each show their control characters (decided by the streams they end up on, which
// may be other than these: a pager shows them on the terminal).
struct StatementStreams {
  std::FILE* rows;
  std::FILE* lines;
  text::Controls rows_controls = text::Controls::kAsTheyAre;
  text::Controls lines_controls = text::Controls::kAsTheyAre;
};
// Standard output for the rows and output::message_stream(format) for the lines, the control
// characters shown as `terminals` says for each.
StatementStreams statement_streams(output::Format format, output::Terminals terminals);
// execute_query writing to `streams` instead, e.g. to streams that page the output
// (console/paged_output.h).
Status execute_query(protocol::QueryServiceClient& stub, std::uint32_t graph_id,
                     std::string_view session_id, std::string_view statement,
                     std::int64_t batch_size, bool no_echo, output::Format format,
                     const StatementStreams& streams);

// The failure of a write to standard output: IoError carrying "write error: " and the reason,
// e.g. "write error: No space left on device", marked as such (ErrorCode::is_write_failure).
ErrorCode write_failure(std::string_view reason);

}  // namespace zembrova
