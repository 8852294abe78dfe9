#pragma once
// BatchFetcher: fetches the result batches of one statement in order and checks each before the
// next is asked for. The request for the next batch goes out as soon as the current batch has
// been received, decoded and accepted and is neither the last nor a failed one, so that the
// server answers while the caller prints the current batch: the server receives exactly the
// requests that fetching strictly one after another would send, and at most one batch is asked
// for ahead.

#include <cstdint>
#include <optional>
#include <string>
#include <tl/expected.hpp>

#include "client/timer.h"
#include "error/error_code.h"
#include "protocol/query_client.h"
#include "value/data_set.h"

namespace zembrova {

// Why fetching a statement's batches stopped: the text shown after "error: " and the error the
// statement ends with.
struct FetchFailure {
  std::string shown;
  ErrorCode error;
};

class BatchFetcher {
 public:
  // One accepted batch: a protocol result set, or a decoded MessagePack batch without its label
  // row.
  struct Batch {
    std::int32_t state = 0;
    const protocol::DataSetView* result = nullptr;
    const value::DataSet* data_set = nullptr;
    std::uint64_t rows = 0;  // the rows to print
    DurationTimer timer;     // started when the batch was asked for
  };

  // Server states of a batch: the statement failed (after this batch's table), or this batch is
  // the last one.
  static constexpr std::int32_t kStateFailed = 0;
  static constexpr std::int32_t kStateFinished = 3;

  // Sends every request of the statement with `request`; stub is used by nobody else meanwhile.
  BatchFetcher(protocol::QueryServiceClient& stub, query::ClientRequest request);
  // Cancels a request sent ahead whose batch was never taken.
  ~BatchFetcher();
  BatchFetcher(const BatchFetcher&) = delete;
  BatchFetcher& operator=(const BatchFetcher&) = delete;

  // The next batch: the first call sends the first request. The batch stays valid until the next
  // call. Must not be called after a batch in state kStateFailed or kStateFinished.
  // A failed call fails with the server's message and its converted status; a MessagePack payload
  // that does not decode, or a label row (the last row of the first MessagePack batch with rows)
  // not made of a list of UInt32 type ids and a list of String names, fails with that error and
  // its text.
  tl::expected<const Batch*, FetchFailure> next();

  // The label map taken from the label row; empty until then.
  const value::LabelMap& labels() const { return labels_; }

 private:
  // Takes the received answer into batch_: decodes a MessagePack payload and takes the label row
  // when it is due.
  tl::expected<void, FetchFailure> accept();

  protocol::QueryServiceClient& stub_;
  const query::ClientRequest request_;
  // The current batch's response; a protocol result set is read from it in place.
  protocol::QueryAnswer answer_;
  std::optional<value::DataSet> data_set_;
  value::SpareRows spare_rows_;  // the value lists of the batch before, for the next one's rows
  value::LabelMap labels_;
  bool label_row_pending_ = true;
  Batch batch_;
  // When the request of the coming batch went out, if it did.
  std::optional<DurationTimer> next_requested_;
};

}  // namespace zembrova
