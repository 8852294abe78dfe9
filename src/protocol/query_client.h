#pragma once
// QueryServiceClient: the three unary calls of the query service over one gRPC channel. Each call
// sends the serialized request and decodes the raw response bytes itself, so that malformed
// responses fail with exact decode texts.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tl/expected.hpp>

#include "query.pb.h"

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

class QueryServiceClient {
 public:
  // Takes shared ownership of an already connected channel; connect_timeout bounds each wait for
  // the channel to be ready again.
  QueryServiceClient(std::shared_ptr<grpc::Channel> channel, std::chrono::seconds connect_timeout);

  // Each call first waits until the channel is ready (protocol/channel_ready.h), for at most the
  // connect timeout and never beyond the call's deadline (UNKNOWN "Service was not ready: ..."
  // otherwise); a call that ends without a message gives INTERNAL "Missing response message.";
  // undecodable bytes give INTERNAL "failed to decode Protobuf message: ...".
  RpcResult<query::LoginResponse> login(const query::LoginRequest& request,
                                        CallDeadline deadline = std::nullopt);
  RpcResult<query::ClientResponse> query(const query::ClientRequest& request);
  // As query, decoding into response (cleared first), which may live on an arena that the
  // caller reuses from batch to batch.
  RpcResult<void> query_into(const query::ClientRequest& request, query::ClientResponse& response);
  RpcResult<query::LogoutResponse> logout(const query::LogoutRequest& request,
                                          CallDeadline deadline = std::nullopt);

  std::chrono::seconds connect_timeout() const { return connect_timeout_; }

 private:
  std::shared_ptr<grpc::Channel> channel_;
  std::chrono::seconds connect_timeout_;
};

}  // namespace zembrova::protocol
