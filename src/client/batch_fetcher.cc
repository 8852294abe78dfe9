#include "client/batch_fetcher.h"

#include <fmt/format.h>

#include <algorithm>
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

BatchFetcher::BatchFetcher(protocol::QueryServiceClient& stub, query::ClientRequest request)
    : stub_(stub), request_(std::move(request)) {}

BatchFetcher::~BatchFetcher() { stub_.cancel_query(); }

tl::expected<const BatchFetcher::Batch*, FetchFailure> BatchFetcher::next() {
  if (next_requested_) {
    batch_.timer = *next_requested_;
    next_requested_.reset();
  } else {
    batch_.timer = DurationTimer();
    stub_.start_query(request_);
  }
  // The previous batch is done with: its rows' value lists are kept for the next batch's rows to
  // be read over.
  if (data_set_) {
    data_set_->recycle_rows(spare_rows_);
    data_set_.reset();
  }
  if (auto called = stub_.finish_query(answer_); !called) {
    // The server's own words are shown; the converted error keeps them for the caller.
    protocol::RpcStatus& status = called.error();
    ErrorCode error = ErrorCode::from_grpc_status(status.code, status.message);
    return tl::unexpected(FetchFailure{std::move(status.message), std::move(error)});
  }
  batch_.state = answer_.response().state;
  if (auto accepted = accept(); !accepted) return tl::unexpected(std::move(accepted.error()));

  if (batch_.state != kStateFailed && batch_.state != kStateFinished) {
    next_requested_.emplace();
    stub_.start_query(request_);
  }
  return &batch_;
}

tl::expected<void, FetchFailure> BatchFetcher::accept() {
  batch_.result = nullptr;
  batch_.data_set = nullptr;
  const protocol::ResponseView& response = answer_.response();
  if (response.has_result) {
    label_row_pending_ = false;
    batch_.result = &response.result;
    batch_.rows = response.result.row_count();
    return {};
  }
  Result<value::DataSet> decoded = value::DataSet::new_from_rmp_msg(response.data, spare_rows_);
  // The payload is not needed once decoded; the table rendered next can reuse its memory.
  answer_.clear();
  if (!decoded) return own_failure(std::move(decoded.error()));
  data_set_ = std::move(*decoded);
  if (label_row_pending_ && !data_set_->rows.empty()) {
    label_row_pending_ = false;
    if (!is_error_report(*data_set_)) {
      if (const Status taken = take_label_row(data_set_->rows.back(), labels_); !taken) {
        return own_failure(taken.error());
      }
      data_set_->rows.pop_back();
    }
  }
  batch_.data_set = &*data_set_;
  batch_.rows = data_set_->rows.size();
  return {};
}

}  // namespace zembrova
