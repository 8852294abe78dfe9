#include "client/execute.h"

#include <fmt/format.h>
#include <uuid/uuid.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "client/batch_fetcher.h"
#include "client/timer.h"
#include "protocol/dataset_printer.h"
#include "value/data_set.h"

namespace zembrova {
namespace {

// Writes to standard output through the same stream as the table printers, so lines and tables
// keep their order.
void print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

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

// Prints "error: <shown>" and fails with `error`.
Status print_failure(std::string_view shown, ErrorCode error) {
  print(fmt::format("error: {}\n", shown));
  std::fflush(stdout);
  return tl::unexpected(std::move(error));
}

}  // namespace

Status execute_query(protocol::QueryServiceClient& stub, std::uint32_t graph_id,
                     std::string_view session_id, std::string_view statement,
                     std::int64_t batch_size, bool no_echo) {
  if (!no_echo) print(fmt::format("start executing statement: {}\n", statement));

  query::ClientRequest request;
  request.set_request_id(new_request_id());
  request.set_graph_id(graph_id);
  request.set_statement(std::string(statement));
  request.set_session_id(std::string(session_id));
  request.set_aux_value(0);
  // The field is unsigned; a negative setting goes out as its two's complement.
  request.set_batch_size(static_cast<std::uint64_t>(batch_size));

  BatchFetcher fetcher(stub, std::move(request));
  std::uint32_t batch_number = 0;
  std::uint64_t total_rows = 0;
  const DurationTimer total_timer;
  while (true) {
    auto fetched = fetcher.next();
    if (!fetched) return print_failure(fetched.error().shown, std::move(fetched.error().error));
    const BatchFetcher::Batch& batch = **fetched;
    if (batch.result != nullptr) {
      protocol::printstd(*batch.result, /*print_header=*/true);
    } else {
      batch.data_set->printstd(/*print_header=*/true, fetcher.labels());
    }
    total_rows += batch.rows;

    if (batch.state == BatchFetcher::kStateFailed) {
      std::fflush(stdout);
      return fail(ErrorKind::ResultUnavailable, "Failed to fetch query result");
    }
    if (batch.state == BatchFetcher::kStateFinished) {
      print(fmt::format("total rows {} spends: {}ms\n", total_rows,
                        total_timer.total_elapsed_millis()));
      print(wall_clock_line());
      print("\n");
      std::fflush(stdout);
      return {};
    }
    print(fmt::format("batch@{} rows:{} spends: {}ms\n", batch_number, batch.rows,
                      batch.timer.total_elapsed_millis()));
    ++batch_number;
  }
}

}  // namespace zembrova
