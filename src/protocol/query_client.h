#pragma once
// QueryServiceClient: the three unary calls of the query service over one gRPC channel. Each call
// sends the serialized request and decodes the raw response bytes itself, so that malformed
// responses fail with exact decode texts.

#include <memory>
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

class QueryServiceClient {
 public:
  // Takes shared ownership of an already connected channel.
  explicit QueryServiceClient(std::shared_ptr<grpc::Channel> channel);

  // Each call first waits until the channel is usable (UNKNOWN "Service was not ready: ..."
  // otherwise); a call that ends without a message gives INTERNAL "Missing response message.";
  // undecodable bytes give INTERNAL "failed to decode Protobuf message: ...".
  RpcResult<query::LoginResponse> login(const query::LoginRequest& request);
  RpcResult<query::ClientResponse> query(const query::ClientRequest& request);
  // As query, decoding into response (cleared first), which may live on an arena that the
  // caller reuses from batch to batch.
  RpcResult<void> query_into(const query::ClientRequest& request, query::ClientResponse& response);
  RpcResult<query::LogoutResponse> logout(const query::LogoutRequest& request);

 private:
  std::shared_ptr<grpc::Channel> channel_;
};

}  // namespace zembrova::protocol
