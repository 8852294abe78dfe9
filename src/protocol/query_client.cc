#include "protocol/query_client.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>

#include <algorithm>
#include <optional>

#include "protocol/channel_ready.h"
#include "protocol/decode.h"

namespace zembrova::protocol {
namespace {

// What the channel reports when it cannot connect; the same text as a failed connect.
constexpr std::string_view kChannelErrorText = "transport error";

const std::string kLoginMethod = "/query.QueryService/Login";
const std::string kQueryMethod = "/query.QueryService/Query";
const std::string kLogoutMethod = "/query.QueryService/Logout";

}  // namespace

struct QueryServiceClient::Machinery {
  // The stub is built from the member because the parameter of the same name has been moved from
  // by then; channel must stay declared before stub.
  explicit Machinery(std::shared_ptr<grpc::Channel> channel)
      : channel(std::move(channel)), stub(this->channel) {}

  std::shared_ptr<grpc::Channel> channel;
  grpc::GenericStub stub;
  grpc::CompletionQueue queue;
};

// One started call: what gRPC fills in when it ends, or the readiness failure that kept it from
// being sent.
struct QueryServiceClient::OpenCall {
  // Set instead of reader when the channel did not become ready, so that receive reports it like
  // the failure of a sent call.
  std::optional<RpcStatus> not_sent;
  grpc::ClientContext context;
  std::unique_ptr<grpc::GenericClientAsyncResponseReader> reader;
  // gRPC writes here and to status until the completion is taken from the queue, so the OpenCall
  // must live until then.
  grpc::ByteBuffer response_bytes;
  grpc::Status status;

  // Whether a completion on the queue is still to be taken for this call.
  bool pending() const { return reader != nullptr; }
};

QueryServiceClient::QueryServiceClient(std::shared_ptr<grpc::Channel> channel,
                                       std::chrono::seconds connect_timeout)
    : machinery_(std::make_unique<Machinery>(std::move(channel))),
      connect_timeout_(connect_timeout) {}

// The open call's completion is taken first; then the queue is shut down and drained until Next
// returns false, which gRPC requires before a queue is destroyed.
QueryServiceClient::~QueryServiceClient() {
  cancel_query();
  machinery_->queue.Shutdown();
  void* tag = nullptr;
  bool ok = false;
  while (machinery_->queue.Next(&tag, &ok)) {
  }
}

void QueryServiceClient::start(const std::string& method, const SerializedRequest& request,
                               CallDeadline deadline, Readiness readiness) {
  cancel_query();
  // The call is made apart and published under the lock, so that another thread's
  // interrupt_query sees either no call or a whole one.
  auto call = std::make_unique<OpenCall>();
  auto ready_by = std::chrono::system_clock::now() + connect_timeout_;
  if (deadline) ready_by = std::min(ready_by, *deadline);
  if (calls_stopped()) {
    call->not_sent = RpcStatus{grpc::StatusCode::CANCELLED, "Cancelled"};
  } else if (!(readiness == Readiness::kKnownRead &&
               machinery_->channel->GetState(/*try_to_connect=*/false) == GRPC_CHANNEL_READY) &&
             !wait_until_ready(*machinery_->channel, ready_by)) {
    call->not_sent = RpcStatus{grpc::StatusCode::UNKNOWN,
                               "Service was not ready: " + std::string(kChannelErrorText)};
  } else {
    if (deadline) call->context.set_deadline(*deadline);
    const grpc::ByteBuffer request_bytes(&request.bytes_, 1);
    call->reader = machinery_->stub.PrepareUnaryCall(&call->context, method, request_bytes,
                                                     &machinery_->queue);
    call->reader->StartCall();
    call->reader->Finish(&call->response_bytes, &call->status, call.get());
  }
  const MutexLock lock(open_mutex_);
  open_ = std::move(call);
  // A stop that came while the call was being sent ends it as well.
  if (stopped_ && open_->pending()) open_->context.TryCancel();
}

bool QueryServiceClient::calls_stopped() {
  const MutexLock lock(open_mutex_);
  return stopped_;
}

bool QueryServiceClient::query_open() const {
  const MutexLock lock(open_mutex_);
  return open_ != nullptr;
}

RpcResult<grpc::Slice> QueryServiceClient::receive() {
  bool pending = false;
  {
    const MutexLock lock(open_mutex_);
    if (open_ == nullptr) {
      return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, "no call was started"});
    }
    pending = open_->pending();
  }
  if (pending) {
    // The call stays in open_ while it is waited for, where interrupt_query can reach it.
    void* tag = nullptr;
    bool ok = false;
    machinery_->queue.Next(&tag, &ok);  // the only operation on the queue is this call's Finish
  }
  std::unique_ptr<OpenCall> call;
  {
    const MutexLock lock(open_mutex_);
    call = std::move(open_);
  }
  if (call->not_sent) return tl::unexpected(std::move(*call->not_sent));

  const grpc::Status& status = call->status;
  if (!status.ok()) {
    return tl::unexpected(RpcStatus{status.error_code(), status.error_message()});
  }
  if (!call->response_bytes.Valid()) {
    return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, "Missing response message."});
  }
  // A message that arrived in one piece is used in place; otherwise its pieces are joined.
  grpc::Slice response_slice;
  if (!call->response_bytes.TrySingleSlice(&response_slice).ok() &&
      !call->response_bytes.DumpToSingleSlice(&response_slice).ok()) {
    return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, "Missing response message."});
  }
  return response_slice;
}

namespace {

// The view borrows from the slice and is valid only while that slice object stays in place.
std::string_view bytes_of(const grpc::Slice& slice) {
  return {reinterpret_cast<const char*>(slice.begin()), slice.size()};
}

}  // namespace

RpcResult<void> QueryServiceClient::finish(google::protobuf::Message& response) {
  auto received = receive();
  if (!received) return tl::unexpected(std::move(received.error()));
  auto decoded = decode_message(bytes_of(*received), response);
  if (!decoded) return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, decoded.error()});
  return {};
}

void QueryServiceClient::interrupt_query() {
  const MutexLock lock(open_mutex_);
  if (open_ != nullptr && open_->pending()) open_->context.TryCancel();
}

void QueryServiceClient::stop_calls() {
  {
    const MutexLock lock(open_mutex_);
    stopped_ = true;
  }
  interrupt_query();
}

void QueryServiceClient::resume_calls() {
  const MutexLock lock(open_mutex_);
  stopped_ = false;
}

void QueryServiceClient::cancel_query() {
  std::unique_ptr<OpenCall> call;
  {
    const MutexLock lock(open_mutex_);
    call = std::move(open_);
  }
  if (call == nullptr || !call->pending()) return;
  call->context.TryCancel();
  void* tag = nullptr;
  bool ok = false;
  machinery_->queue.Next(&tag, &ok);
}

template <typename Response>
RpcResult<Response> QueryServiceClient::call(const std::string& method,
                                             const google::protobuf::Message& request,
                                             CallDeadline deadline) {
  Response response;
  start(method, SerializedRequest(request), deadline);
  if (auto done = finish(response); !done) return tl::unexpected(std::move(done.error()));
  return response;
}

RpcResult<query::LoginResponse> QueryServiceClient::login(const query::LoginRequest& request,
                                                          CallDeadline deadline) {
  return call<query::LoginResponse>(kLoginMethod, request, deadline);
}

RpcResult<query::ClientResponse> QueryServiceClient::query(const query::ClientRequest& request) {
  // Without a deadline the query may run for any time; only readying the channel is bounded, by
  // connect_timeout_.
  return call<query::ClientResponse>(kQueryMethod, request, std::nullopt);
}

RpcResult<query::LogoutResponse> QueryServiceClient::logout(const query::LogoutRequest& request,
                                                            CallDeadline deadline) {
  return call<query::LogoutResponse>(kLogoutMethod, request, deadline);
}

void QueryServiceClient::start_query(const query::ClientRequest& request) {
  start_query(SerializedRequest(request));
}

void QueryServiceClient::start_query(const SerializedRequest& request) {
  start(kQueryMethod, request, std::nullopt);
}

void QueryServiceClient::start_next_query(const SerializedRequest& request) {
  start(kQueryMethod, request, std::nullopt, Readiness::kKnownRead);
}

RpcResult<void> QueryServiceClient::finish_query(QueryAnswer& answer) {
  answer.clear();
  auto received = receive();
  if (!received) return tl::unexpected(std::move(received.error()));
  // The bytes are checked and read into the answer in one walk; a refused response leaves none.
  answer.bytes_ = std::move(*received);
  auto checked = check_response(bytes_of(answer.bytes_), answer.response_);
  if (!checked) {
    answer.clear();
    return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, checked.error()});
  }
  return {};
}

}  // namespace zembrova::protocol
