#include "client/batch_fetcher.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace zembrova {
namespace {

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

// A failure of the console's own (undecodable payload, bad label row) shows its error text.
tl::unexpected<FetchFailure> own_failure(ErrorCode error) {
  std::string shown = error.message();
  return tl::unexpected(FetchFailure{std::move(shown), std::move(error)});
}

}  // namespace

BatchFetcher::BatchFetcher(protocol::QueryServiceClient& stub, const query::ClientRequest& request)
    : stub_(stub), request_(request) {}

BatchFetcher::~BatchFetcher() {
  // A batch being received ahead is not waited for: its call is cancelled, then its thread ends.
  if (ahead_.valid()) {
    stub_.interrupt_query();
    ahead_.wait();
  }
  stub_.cancel_query();
}

tl::expected<const BatchFetcher::Batch*, FetchFailure> BatchFetcher::next() {
  Slot& previous = slots_[current_];
  current_ ^= 1;
  Slot& slot = slots_[current_];
  tl::expected<void, FetchFailure> taken;
  if (ahead_.valid()) {
    // The previous batch is done with; its rows go while the next batch is still coming.
    retire(previous);
    taken = ahead_.get();  // received while the previous batch was printed
  } else {
    if (requested_ahead_) {
      requested_ahead_ = false;
    } else {
      slot.batch.timer = DurationTimer();
      stub_.start_query(request_);
    }
    retire(previous);
    taken = receive(slot);
  }
  if (taken) taken = accept(slot);
  if (!taken) return tl::unexpected(std::move(taken.error()));

  const std::int32_t state = slot.batch.state;
  if (state != kStateFailed && state != kStateFinished) {
    // The coming batch goes into the slot of the batch before this one, which has been printed.
    previous.batch.timer = DurationTimer();
    stub_.start_next_query(request_);
    receive_ahead(slot, previous);
  }
  return &slot.batch;
}

void BatchFetcher::receive_ahead(const Slot& current, Slot& coming) {
  // Only a large batch is worth a thread.
  if (current.received_bytes < kAheadBytes) {
    requested_ahead_ = true;
    return;
  }
  try {
    ahead_ = std::async(std::launch::async, [this, &coming] { return receive(coming); });
  } catch (const std::system_error&) {
    requested_ahead_ = true;  // no thread to be had: the batch is received when it is asked for
  }
}

void BatchFetcher::retire(Slot& slot) {
  if (slot.data_set) {
    slot.data_set->recycle_rows(spare_rows_);
    slot.data_set.reset();
  }
  slot.answer.clear();
}

tl::expected<void, FetchFailure> BatchFetcher::receive(Slot& slot) {
  if (auto called = stub_.finish_query(slot.answer); !called) {
    // The server's own words are shown; the converted error keeps them for the caller.
    protocol::RpcStatus& status = called.error();
    ErrorCode error = ErrorCode::from_grpc_status(status.code, status.message);
    return tl::unexpected(FetchFailure{std::move(status.message), std::move(error)});
  }
  slot.received_bytes = slot.answer.size();
  slot.batch.bytes = slot.received_bytes;
  slot.batch.state = slot.answer.response().state;
  return {};
}

tl::expected<void, FetchFailure> BatchFetcher::accept(Slot& slot) {
  Batch& batch = slot.batch;
  batch.result = nullptr;
  batch.data_set = nullptr;
  const protocol::ResponseView& response = slot.answer.response();
  if (response.has_result) {
    label_row_pending_ = false;
    batch.result = &response.result;
    batch.rows = response.result.row_count();
    return {};
  }
  Result<value::DataSet> decoded = value::DataSet::new_from_rmp_msg(response.data, spare_rows_);
  // The payload is not needed once decoded; the table rendered next can reuse its memory.
  slot.answer.clear();
  if (!decoded) return own_failure(std::move(decoded.error()));
  std::optional<value::DataSet>& data_set = slot.data_set;
  data_set = std::move(*decoded);
  if (label_row_pending_ && !data_set->rows.empty()) {
    label_row_pending_ = false;
    if (!is_error_report(*data_set)) {
      if (const Status taken = take_label_row(data_set->rows.back(), labels_); !taken) {
        return own_failure(taken.error());
      }
      data_set->rows.pop_back();
    }
  }
  batch.data_set = &*data_set;
  batch.rows = data_set->rows.size();
  return {};
}

}  // namespace zembrova
