#include "protocol/query_client.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>

#include <optional>

#include "protocol/decode.h"

namespace zembrova::protocol {
namespace {

// What the channel reports when it cannot connect; the same text as a failed connect.
constexpr std::string_view kChannelErrorText = "transport error";

const std::string kLoginMethod = "/query.QueryService/Login";
const std::string kQueryMethod = "/query.QueryService/Query";
const std::string kLogoutMethod = "/query.QueryService/Logout";

// Waits until the channel is ready for a call. A channel that fails to connect or is shut down
// gives UNKNOWN "Service was not ready: ..." at once, without waiting for a retry.
std::optional<RpcStatus> wait_until_ready(grpc::Channel& channel) {
  for (grpc_connectivity_state state = channel.GetState(/*try_to_connect=*/true);
       state != GRPC_CHANNEL_READY; state = channel.GetState(/*try_to_connect=*/true)) {
    if (state == GRPC_CHANNEL_TRANSIENT_FAILURE || state == GRPC_CHANNEL_SHUTDOWN) {
      return RpcStatus{grpc::StatusCode::UNKNOWN,
                       "Service was not ready: " + std::string(kChannelErrorText)};
    }
    channel.WaitForStateChange(state, gpr_inf_future(GPR_CLOCK_REALTIME));
  }
  return std::nullopt;
}

}  // namespace

struct QueryServiceClient::Machinery {
  explicit Machinery(std::shared_ptr<grpc::Channel> channel)
      : channel(std::move(channel)), stub(this->channel) {}

  std::shared_ptr<grpc::Channel> channel;
  grpc::GenericStub stub;
  grpc::CompletionQueue queue;
};

// One started call: what gRPC fills in when it ends, or the readiness failure that kept it from
// being sent.
struct QueryServiceClient::OpenCall {
  std::optional<RpcStatus> not_sent;
  grpc::ClientContext context;
  std::unique_ptr<grpc::GenericClientAsyncResponseReader> reader;
  grpc::ByteBuffer response_bytes;
  grpc::Status status;

  // Whether a completion on the queue is still to be taken for this call.
  bool pending() const { return reader != nullptr; }
};

QueryServiceClient::QueryServiceClient(std::shared_ptr<grpc::Channel> channel)
    : machinery_(std::make_unique<Machinery>(std::move(channel))) {}

QueryServiceClient::~QueryServiceClient() {
  cancel_query();
  machinery_->queue.Shutdown();
  void* tag = nullptr;
  bool ok = false;
  while (machinery_->queue.Next(&tag, &ok)) {
  }
}

void QueryServiceClient::start(const std::string& method,
                               const google::protobuf::Message& request) {
  cancel_query();
  open_ = std::make_unique<OpenCall>();
  if (auto not_ready = wait_until_ready(*machinery_->channel)) {
    open_->not_sent = std::move(not_ready);
    return;
  }
  grpc::Slice request_slice(request.SerializeAsString());
  const grpc::ByteBuffer request_bytes(&request_slice, 1);
  open_->reader =
      machinery_->stub.PrepareUnaryCall(&open_->context, method, request_bytes, &machinery_->queue);
  open_->reader->StartCall();
  open_->reader->Finish(&open_->response_bytes, &open_->status, open_.get());
}

RpcResult<void> QueryServiceClient::finish(google::protobuf::Message& response) {
  const std::unique_ptr<OpenCall> call = std::move(open_);
  if (call == nullptr) {
    return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, "no call was started"});
  }
  if (call->not_sent) return tl::unexpected(std::move(*call->not_sent));
  void* tag = nullptr;
  bool ok = false;
  machinery_->queue.Next(&tag, &ok);  // the only operation on the queue is this call's Finish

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
  // The bytes now live in the one slice; the received pieces can go before decoding.
  call->response_bytes.Clear();
  auto decoded =
      decode_message(std::string_view(reinterpret_cast<const char*>(response_slice.begin()),
                                      response_slice.size()),
                     response);
  if (!decoded) return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, decoded.error()});
  return {};
}

void QueryServiceClient::cancel_query() {
  const std::unique_ptr<OpenCall> call = std::move(open_);
  if (call == nullptr || !call->pending()) return;
  call->context.TryCancel();
  void* tag = nullptr;
  bool ok = false;
  machinery_->queue.Next(&tag, &ok);
}

template <typename Response>
RpcResult<Response> QueryServiceClient::call(const std::string& method,
                                             const google::protobuf::Message& request) {
  Response response;
  start(method, request);
  if (auto done = finish(response); !done) return tl::unexpected(std::move(done.error()));
  return response;
}

RpcResult<query::LoginResponse> QueryServiceClient::login(const query::LoginRequest& request) {
  return call<query::LoginResponse>(kLoginMethod, request);
}

RpcResult<query::ClientResponse> QueryServiceClient::query(const query::ClientRequest& request) {
  return call<query::ClientResponse>(kQueryMethod, request);
}

RpcResult<query::LogoutResponse> QueryServiceClient::logout(const query::LogoutRequest& request) {
  return call<query::LogoutResponse>(kLogoutMethod, request);
}

void QueryServiceClient::start_query(const query::ClientRequest& request) {
  start(kQueryMethod, request);
}

RpcResult<void> QueryServiceClient::finish_query(query::ClientResponse& response) {
  return finish(response);
}

}  // namespace zembrova::protocol
