#include "client/execute.h"

#include <fmt/format.h>
#include <google/protobuf/arena.h>
#include <uuid/uuid.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "client/timer.h"
#include "output/batch.h"
#include "output/result_writer.h"
#include "value/data_set.h"

namespace zembrova {
namespace {

constexpr std::int32_t kStateFailed = 0;
constexpr std::int32_t kStateFinished = 3;
constexpr const char* kOutputClosed = "standard output is closed";

// Arena blocks for the responses: a protobuf batch of 10,000 rows takes a few MiB of messages, so
// large blocks keep the number of allocations per batch small.
constexpr std::size_t kArenaStartBlock = 64 * 1024;
constexpr std::size_t kArenaMaxBlock = 1024 * 1024;

google::protobuf::ArenaOptions response_arena_options() {
  google::protobuf::ArenaOptions options;
  options.start_block_size = kArenaStartBlock;
  options.max_block_size = kArenaMaxBlock;
  return options;
}

// Writes a line other than result rows. On standard output it goes through the same stream as
// the table printers, so lines and tables keep their order.
void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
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

// Moves the pairs of the label row (a list of type ids and a list of names) into the map. A row of
// another form is rejected rather than guessed at.
Status take_label_row(const value::Row& row, value::LabelMap& labels) {
  if (row.data.size() < 2) {
    return fail(ErrorKind::InvalidDataset,
                fmt::format("the label row holds {} values, not a list of type ids and a list "
                            "of label names",
                            row.data.size()));
  }
  const auto ids = row.data[0].vector();
  if (!ids) return tl::unexpected(ids.error());
  const auto names = row.data[1].vector();
  if (!names) return tl::unexpected(names.error());
  const std::size_t pairs = std::min((*ids)->size(), (*names)->size());
  for (std::size_t i = 0; i < pairs; ++i) {
    const auto id = (**ids)[i].uint32();
    if (!id) return tl::unexpected(id.error());
    const auto name = (**names)[i].string();
    if (!name) return tl::unexpected(name.error());
    labels.insert_or_assign(*id, **name);
  }
  return {};
}

// Whether a batch is the server's one-row error report, which carries no label row.
bool is_error_report(const value::DataSet& data_set) {
  return data_set.rows.size() == 1 && !data_set.column_names.empty() &&
         data_set.column_names.front() == "error";
}

// Prints "error: <shown>" and fails with `error`.
Status print_failure(std::FILE* stream, std::string_view shown, ErrorCode error) {
  print(stream, fmt::format("error: {}\n", shown));
  std::fflush(stream);
  return tl::unexpected(std::move(error));
}

// A failure of the console's own (undecodable payload, bad label row) shows its error text.
Status print_failure(std::FILE* stream, ErrorCode error) {
  const std::string shown = error.message();
  return print_failure(stream, shown, std::move(error));
}

}  // namespace

Status execute_query(protocol::QueryServiceClient& stub, std::uint32_t graph_id,
                     std::string_view session_id, std::string_view statement,
                     std::int64_t batch_size, bool no_echo, output::Format format) {
  std::FILE* const lines = output::message_stream(format);
  if (!no_echo) print(lines, fmt::format("start executing statement: {}\n", statement));
  const std::unique_ptr<output::ResultWriter> writer = output::make_result_writer(format, stdout);

  query::ClientRequest request;
  request.set_request_id(new_request_id());
  request.set_graph_id(graph_id);
  request.set_statement(std::string(statement));
  request.set_session_id(std::string(session_id));
  request.set_aux_value(0);
  // The field is unsigned; a negative setting goes out as its two's complement.
  request.set_batch_size(static_cast<std::uint64_t>(batch_size));

  value::LabelMap labels;
  bool label_row_pending = true;
  std::uint32_t batch_number = 0;
  std::uint64_t total_rows = 0;
  // Each batch's response lives on this arena, emptied before the next call: a protobuf result
  // set is tens of thousands of small messages, which would otherwise each be allocated and freed.
  google::protobuf::Arena arena(response_arena_options());
  const DurationTimer total_timer;
  while (true) {
    const DurationTimer batch_timer;
    arena.Reset();
    auto* response = google::protobuf::Arena::CreateMessage<query::ClientResponse>(&arena);
    if (auto called = stub.query_into(request, *response); !called) {
      // The server's own words are shown; the converted error keeps them for the caller.
      const protocol::RpcStatus& status = called.error();
      return print_failure(lines, status.message,
                           ErrorCode::from_grpc_status(status.code, status.message));
    }

    std::uint64_t batch_rows = 0;
    if (response->has_result()) {
      label_row_pending = false;
      batch_rows = static_cast<std::uint64_t>(response->result().row_size());
      writer->write_batch(output::ProtocolBatch(response->result()));
    } else {
      Result<value::DataSet> data_set = value::DataSet::new_from_rmp_msg(response->data());
      // The payload is not needed once decoded; the table rendered next can reuse its memory.
      std::string().swap(*response->mutable_data());
      if (!data_set) return print_failure(lines, std::move(data_set.error()));
      if (label_row_pending && !data_set->rows.empty()) {
        label_row_pending = false;
        if (!is_error_report(*data_set)) {
          const Status taken = take_label_row(data_set->rows.back(), labels);
          if (!taken) return print_failure(lines, taken.error());
          data_set->rows.pop_back();
        }
      }
      batch_rows = data_set->rows.size();
      writer->write_batch(output::RecordBatch(*data_set, labels));
    }
    total_rows += batch_rows;
    // A reader that has gone (a pager quit early, a closed pipe) ends the statement: nothing more
    // can be shown, so the rest of the result is not fetched.
    if (std::ferror(stdout)) return fail(ErrorKind::IoError, kOutputClosed);

    const std::int32_t state = response->state();
    if (state == kStateFailed) {
      std::fflush(lines);
      return fail(ErrorKind::ResultUnavailable, "Failed to fetch query result");
    }
    if (state == kStateFinished) {
      print(lines, fmt::format("total rows {} spends: {}ms\n", total_rows,
                               total_timer.total_elapsed_millis()));
      print(lines, wall_clock_line());
      print(lines, "\n");
      std::fflush(lines);
      return {};
    }
    print(lines, fmt::format("batch@{} rows:{} spends: {}ms\n", batch_number, batch_rows,
                             batch_timer.total_elapsed_millis()));
    ++batch_number;
  }
}

}  // namespace zembrova
