#pragma once
// Running one statement in an open session and printing its result batch by batch.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "error/error_code.h"
#include "output/format.h"
#include "protocol/query_client.h"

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
// Every batch is fetched with the same request (one random request id per call) and printed before
// the next is asked for. A failed call prints "error: <status message>" and returns the converted
// status; a payload that does not decode, or a label row not made of a list of UInt32 type ids and
// a list of String names, prints "error: <error text>" and returns that error; a batch in state 0
// fails with ResultUnavailable "Failed to fetch query result" after its rows.
// The rows' stream is flushed before each call to the server, so that everything printed so far is
// visible while the console waits. Output that cannot be written (its reader has gone, the disk
// is full) ends the statement at once: nothing more is fetched or printed, and the call fails
// with a write failure (see is_write_failure).
Status execute_query(protocol::QueryServiceClient& stub, std::uint32_t graph_id,
                     std::string_view session_id, std::string_view statement,
                     std::int64_t batch_size, bool no_echo,
                     output::Format format = output::Format::kTable);

// Where a statement's output goes: its result rows, and its other lines.
struct StatementStreams {
  std::FILE* rows;
  std::FILE* lines;
};
// execute_query writing to `streams` instead of standard output and
// output::message_stream(format), e.g. to streams that page the output (console/paged_output.h).
Status execute_query(protocol::QueryServiceClient& stub, std::uint32_t graph_id,
                     std::string_view session_id, std::string_view statement,
                     std::int64_t batch_size, bool no_echo, output::Format format,
                     const StatementStreams& streams);

// The failure of a write to standard output: IoError carrying "write error: " and the reason,
// e.g. "write error: No space left on device".
ErrorCode write_failure(std::string_view reason);
// Whether the error is such a failure.
bool is_write_failure(const ErrorCode& error);

}  // namespace zembrova
