#pragma once
// BatchFetcher: fetches the result batches of one statement in order and checks each before the
// next is asked for. The request for the next batch goes out as soon as the current batch has
// been received, decoded and accepted and is neither the last nor a failed one, so that the
// server answers while the caller prints the current batch: the server receives exactly the
// requests that fetching strictly one after another would send, and at most one batch is asked
// for ahead. After a large batch, the coming batch is also received, checked and read on a thread
// of its own meanwhile; its request still goes out from the caller's thread. A MessagePack payload
// is decoded on the caller's thread, by the next() that hands its batch out, after the batch
// before it is done with: the decoded rows are read where they were written (a batch of rows
// handed from one core's cache to another's cost as much as decoding and printing it), and two
// batches of decoded rows are never held at once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <future>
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
    std::size_t bytes = 0;   // the payload's size as received
    DurationTimer timer;     // started when the batch was asked for
  };

  // Server states of a batch: the statement failed (after this batch's table), or this batch is
  // the last one.
  static constexpr std::int32_t kStateFailed = 0;
  static constexpr std::int32_t kStateFinished = 3;

  // After a batch of at least this many bytes, the coming batch is received, checked and read on
  // a thread of its own while the one before it is printed; smaller ones are not worth a thread.
  static constexpr std::size_t kAheadBytes = 64 * 1024;

  // Sends every request of the statement with `request`, serialized once; stub is used by nobody
  // else meanwhile.
  BatchFetcher(protocol::QueryServiceClient& stub, const query::ClientRequest& request);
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
  // One batch: its response (a protocol result set is read from it in place), its decoded
  // MessagePack rows, and what next() hands out.
  struct Slot {
    protocol::QueryAnswer answer;
    std::optional<value::DataSet> data_set;
    std::size_t received_bytes = 0;
    Batch batch;
  };

  // With the request of the coming batch sent: receives that batch into coming on a thread of its
  // own when current is large enough, or else leaves it to the next call.
  void receive_ahead(const Slot& current, Slot& coming);
  // Drops a batch that has been printed, keeping its rows' value lists for the next batch.
  void retire(Slot& slot);
  // Waits for the open call's answer and keeps it in the slot.
  tl::expected<void, FetchFailure> receive(Slot& slot);
  // Takes the received answer into the slot's batch: decodes a MessagePack payload and takes the
  // label row when it is due.
  tl::expected<void, FetchFailure> accept(Slot& slot);

  // Constant after construction.
  protocol::QueryServiceClient& stub_;  // used by the thread receiving ahead while it runs
  const protocol::SerializedRequest request_;

  // The batch handed out last is in slots_[current_]; the coming one goes to the other slot.
  // The coming slot's answer, received_bytes, batch.bytes and batch.state are handed to the thread
  // receiving it, if one does, from its start until ahead_ is taken; no lock guards them: the
  // future orders the hand-over. Everything else is the caller's thread's alone.
  std::array<Slot, 2> slots_;
  value::SpareRows spare_rows_;  // the value lists of a printed batch, for a coming one's rows
  value::LabelMap labels_;
  bool label_row_pending_ = true;
  std::size_t current_ = 1;
  // Whether the coming batch was asked for without a thread receiving it.
  bool requested_ahead_ = false;
  // The thread receiving the coming batch, if one does.
  std::future<tl::expected<void, FetchFailure>> ahead_;
};

}  // namespace zembrova
