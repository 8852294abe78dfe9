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

// One unary exchange of raw bytes; the response bytes are decoded into response.
RpcResult<void> unary_call(const std::shared_ptr<grpc::Channel>& channel,
                           std::chrono::seconds connect_timeout, CallDeadline deadline,
                           const std::string& method, const google::protobuf::Message& request,
                           google::protobuf::Message& response) {
  auto ready_by = std::chrono::system_clock::now() + connect_timeout;
  if (deadline) ready_by = std::min(ready_by, *deadline);
  if (!wait_until_ready(*channel, ready_by)) {
    return tl::unexpected(RpcStatus{grpc::StatusCode::UNKNOWN,
                                    "Service was not ready: " + std::string(kChannelErrorText)});
  }

  grpc::Slice request_slice(request.SerializeAsString());
  const grpc::ByteBuffer request_bytes(&request_slice, 1);
  grpc::ByteBuffer response_bytes;
  grpc::Status status;
  {
    grpc::GenericStub stub(channel);
    grpc::ClientContext context;
    if (deadline) context.set_deadline(*deadline);
    grpc::CompletionQueue queue;
    auto call = stub.PrepareUnaryCall(&context, method, request_bytes, &queue);
    call->StartCall();
    int finished = 0;
    call->Finish(&response_bytes, &status, &finished);
    void* tag = nullptr;
    bool ok = false;
    queue.Next(&tag, &ok);  // the only operation on this queue is the Finish above
    queue.Shutdown();
    while (queue.Next(&tag, &ok)) {
    }
  }

  if (!status.ok()) {
    return tl::unexpected(RpcStatus{status.error_code(), status.error_message()});
  }
  if (!response_bytes.Valid()) {
    return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, "Missing response message."});
  }
  grpc::Slice response_slice;
  if (!response_bytes.DumpToSingleSlice(&response_slice).ok()) {
    return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, "Missing response message."});
  }
  auto decoded =
      decode_message(std::string_view(reinterpret_cast<const char*>(response_slice.begin()),
                                      response_slice.size()),
                     response);
  if (!decoded) return tl::unexpected(RpcStatus{grpc::StatusCode::INTERNAL, decoded.error()});
  return {};
}

// unary_call into a new Response.
template <typename Response>
RpcResult<Response> unary_call(const std::shared_ptr<grpc::Channel>& channel,
                               std::chrono::seconds connect_timeout, CallDeadline deadline,
                               const std::string& method,
                               const google::protobuf::Message& request) {
  Response response;
  if (auto done = unary_call(channel, connect_timeout, deadline, method, request, response);
      !done) {
    return tl::unexpected(std::move(done.error()));
  }
  return response;
}

}  // namespace

QueryServiceClient::QueryServiceClient(std::shared_ptr<grpc::Channel> channel,
                                       std::chrono::seconds connect_timeout)
    : channel_(std::move(channel)), connect_timeout_(connect_timeout) {}

RpcResult<query::LoginResponse> QueryServiceClient::login(const query::LoginRequest& request,
                                                          CallDeadline deadline) {
  return unary_call<query::LoginResponse>(channel_, connect_timeout_, deadline,
                                          "/query.QueryService/Login", request);
}

RpcResult<query::ClientResponse> QueryServiceClient::query(const query::ClientRequest& request) {
  return unary_call<query::ClientResponse>(channel_, connect_timeout_, std::nullopt,
                                           "/query.QueryService/Query", request);
}

RpcResult<void> QueryServiceClient::query_into(const query::ClientRequest& request,
                                               query::ClientResponse& response) {
  return unary_call(channel_, connect_timeout_, std::nullopt, "/query.QueryService/Query", request,
                    response);
}

RpcResult<query::LogoutResponse> QueryServiceClient::logout(const query::LogoutRequest& request,
                                                            CallDeadline deadline) {
  return unary_call<query::LogoutResponse>(channel_, connect_timeout_, deadline,
                                           "/query.QueryService/Logout", request);
}

}  // namespace zembrova::protocol
