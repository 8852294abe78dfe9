#pragma once
// QueryServiceClient: the three unary calls of the query service over one gRPC channel. Each call
// sends the serialized request and decodes the raw response bytes itself, so that malformed
// responses fail with exact decode texts. One stub and one completion queue serve every call of
// the client; a Query call can also be started and finished in two steps, so that the caller
// works while the server answers.

#include <grpcpp/support/slice.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tl/expected.hpp>

#include "protocol/result_view.h"
#include "query.pb.h"
#include "text/thread_annotations.h"

namespace grpc {
class Channel;
}

namespace zembrova::protocol {

// A gRPC status as the console sees it: the standard code (0..16) and the message.
struct RpcStatus {
  int code = 0;
  std::string message;
};

template <typename T>
using RpcResult = tl::expected<T, RpcStatus>;

// When a call gives up waiting: it then fails with DEADLINE_EXCEEDED. Nothing: it waits for the
// answer however long it takes.
using CallDeadline = std::optional<std::chrono::system_clock::time_point>;

// The answer to a Query call, checked and read in place (protocol/result_view.h) from the received
// bytes, which it holds.
class QueryAnswer {
 public:
  const ResponseView& response() const { return response_; }
  // Drops the bytes and what was read from them, e.g. once a MessagePack payload is decoded.
  void clear() {
    response_.clear();
    bytes_ = grpc::Slice();
  }
  // The size of the bytes held.
  std::size_t size() const { return bytes_.size(); }

 private:
  friend class QueryServiceClient;
  grpc::Slice bytes_;
  ResponseView response_;
};

// A request serialized once, for the calls of a statement that all send the same request.
class SerializedRequest {
 public:
  explicit SerializedRequest(const google::protobuf::Message& request)
      : bytes_(request.SerializeAsString()) {}

 private:
  friend class QueryServiceClient;
  grpc::Slice bytes_;  // shared with every call that sends it, never copied
};

// One thread at a time makes the calls (it may hand the open call to another thread, which then
// finishes it while the first makes none); interrupt_query, stop_calls and resume_calls may come
// from any thread at any time.
class QueryServiceClient {
 public:
  // Takes shared ownership of an already connected channel; connect_timeout bounds each wait for
  // the channel to be ready again.
  QueryServiceClient(std::shared_ptr<grpc::Channel> channel, std::chrono::seconds connect_timeout);
  // Cancels a started call that was not finished and waits for it to end.
  ~QueryServiceClient();
  QueryServiceClient(const QueryServiceClient&) = delete;
  QueryServiceClient& operator=(const QueryServiceClient&) = delete;

  // Each call first waits until the channel is ready (protocol/channel_ready.h), for at most the
  // connect timeout and never beyond the call's deadline (UNKNOWN "Service was not ready: ..."
  // otherwise); a call that ends without a message gives INTERNAL "Missing response message.";
  // undecodable bytes give INTERNAL "failed to decode Protobuf message: ...".
  RpcResult<query::LoginResponse> login(const query::LoginRequest& request,
                                        CallDeadline deadline = std::nullopt);
  RpcResult<query::ClientResponse> query(const query::ClientRequest& request);
  RpcResult<query::LogoutResponse> logout(const query::LogoutRequest& request,
                                          CallDeadline deadline = std::nullopt);

  std::chrono::seconds connect_timeout() const { return connect_timeout_; }

  // query in two steps: start_query sends the request (after the readiness wait) and returns
  // without waiting for the answer; finish_query waits for it, checks it as query decodes it, and
  // reads it in place into answer (cleared first), with the results of query. One call is open at a
  // time: starting another call first cancels an open one.
  void start_query(const query::ClientRequest& request) EXCLUDES(open_mutex_);
  void start_query(const SerializedRequest& request) EXCLUDES(open_mutex_);
  // start_query for a call sent right after finish_query took the answer of the one before it
  // (the next batch of a statement): the connection has been read up to that answer, so a
  // channel that reports READY is not polled first for what arrived while nothing read it, which
  // would cost more than the rest of a small batch's call.
  void start_next_query(const SerializedRequest& request) EXCLUDES(open_mutex_);
  RpcResult<void> finish_query(QueryAnswer& answer) EXCLUDES(open_mutex_);
  // Whether a started call awaits finish_query.
  bool query_open() const EXCLUDES(open_mutex_);
  // Cancels the open call, if any, and waits until it has ended; its answer is dropped.
  void cancel_query() EXCLUDES(open_mutex_);
  // Asks for the open call to be cancelled without waiting, e.g. from another thread while
  // finish_query waits for the answer, which then fails with CANCELLED.
  void interrupt_query() EXCLUDES(open_mutex_);
  // interrupt_query that also holds for every call started afterwards, until resume_calls: such
  // a call fails with CANCELLED without waiting for the server. For a watcher on another thread
  // that ends a statement between two of its calls as surely as during one. Both may come from
  // another thread.
  void stop_calls() EXCLUDES(open_mutex_);
  void resume_calls() EXCLUDES(open_mutex_);

 private:
  struct Machinery;
  struct OpenCall;

  // Whether the channel is to be polled before it is trusted: see start_next_query.
  enum class Readiness { kWaitedFor, kKnownRead };
  void start(const std::string& method, const SerializedRequest& request, CallDeadline deadline,
             Readiness readiness = Readiness::kWaitedFor) EXCLUDES(open_mutex_);
  bool calls_stopped() EXCLUDES(open_mutex_);
  // Waits for the open call and returns its response bytes in one slice.
  RpcResult<grpc::Slice> receive() EXCLUDES(open_mutex_);
  RpcResult<void> finish(google::protobuf::Message& response);
  template <typename Response>
  RpcResult<Response> call(const std::string& method, const google::protobuf::Message& request,
                           CallDeadline deadline);

  // Constant after construction. The completion queue is waited on by the thread making the calls
  // only.
  std::unique_ptr<Machinery> machinery_;  // the channel, a stub and a completion queue
  std::chrono::seconds connect_timeout_;

  // Shared by the thread making the calls and any thread interrupting or stopping them; guarded
  // by open_mutex_. A published call's reader and context stay as they are until the thread
  // making the calls takes the call out of open_ again, after its completion.
  mutable Mutex open_mutex_;
  std::unique_ptr<OpenCall> open_ GUARDED_BY(open_mutex_);
  bool stopped_ GUARDED_BY(open_mutex_) = false;
};

}  // namespace zembrova::protocol
