#include "client/session.h"

#include <grpcpp/channel.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <cstdio>

#include "client/channel.h"
#include "client/channel_security.h"
#include "client/crypt.h"

namespace zembrova {
namespace {

void print_line(std::FILE* stream, const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  // The line must be visible while the connect or the call is still waiting.
  std::fflush(stream);
}

ErrorCode from_rpc(const protocol::RpcStatus& status) {
  return ErrorCode::from_grpc_status(status.code, status.message);
}

query::LoginRequest login_request(const ClientConfig& config) {
  query::LoginRequest request;
  request.set_user(config.user);
  request.set_password(Crypt::encrypt(config.password, config.magic_key.value_or("")));
  if (config.graph_id) request.set_graph_id(*config.graph_id);
  if (config.graph_name) request.set_graph_name(*config.graph_name);
  request.set_login_flag(true);
  return request;
}

// How one endpoint's login ended: a session, or the failure and whether the next endpoint is
// worth a try (the endpoint could not be reached or did not answer in time; a server that
// answered with a refusal would refuse on every node).
struct Attempt {
  Result<Session> session;
  bool try_next = false;
};

Attempt login_at(const ClientConfig& config, const std::string& endpoint,
                 const ChannelSecurity& security, std::FILE* lines) {
  const query::LoginRequest request = login_request(config);
  const std::string uri = std::string(security.scheme) + endpoint;
  print_line(lines, "connect to db " + uri);

  // The connect timeout bounds the whole login: a server that accepts the connection but never
  // answers must not keep the console waiting.
  const std::chrono::seconds timeout(config.connect_timeout);
  const auto deadline = std::chrono::system_clock::now() + timeout;
  Result<std::shared_ptr<grpc::Channel>> channel =
      connect_channel(uri, config.connect_timeout, security);
  if (!channel) return {tl::unexpected(std::move(channel.error())), true};
  auto stub = std::make_unique<protocol::QueryServiceClient>(std::move(*channel), timeout);

  const protocol::RpcResult<query::LoginResponse> response = stub->login(request, deadline);
  if (!response) {
    const auto code = static_cast<grpc::StatusCode>(response.error().code);
    if (code == grpc::StatusCode::DEADLINE_EXCEEDED &&
        std::chrono::system_clock::now() >= deadline) {
      return {tl::unexpected(ErrorCode::from_transport("transport error")), true};
    }
    const bool unanswered =
        code == grpc::StatusCode::UNAVAILABLE || code == grpc::StatusCode::DEADLINE_EXCEEDED;
    return {tl::unexpected(from_rpc(response.error())), unanswered};
  }
  if (!response->success()) {
    if (response->has_session_id()) return {fail(ErrorKind::AuthError, "Authentication failed!")};
    return {fail(ErrorKind::GraphNotFound,
                 "Graph not found while login, please check your config file")};
  }
  print_line(lines, "Welcome to Zembrova");
  if (!response->has_session_id()) {
    return {fail(ErrorKind::UnknownError, "invalid session id...")};
  }
  if (!response->has_graph_id()) return {fail(ErrorKind::UnknownError, "invalid instance id...")};
  print_line(lines, "Current Graph is: " + config.graph_name.value_or("None"));

  return {Session{.stub = std::move(stub),
                  .session_id = response->session_id(),
                  .user = config.user,
                  .graph_id = response->graph_id(),
                  .batch_size = config.batch_size,
                  .config = config}};
}

}  // namespace

Result<Session> login_with_config(const ClientConfig& config, const LoginStreams& streams,
                                  std::size_t first_endpoint) {
  // Files named by the TLS settings are read on every login, and a bad one stops it before the
  // connect line.
  Result<ChannelSecurity> security = channel_security(config.tls);
  if (!security) return tl::unexpected(std::move(security.error()));
  const std::size_t count = config.endpoint_count();
  for (std::size_t tried = 0;; ++tried) {
    const std::size_t index = (first_endpoint + tried) % count;
    const std::string& endpoint = config.endpoint_at(index);
    Attempt attempt = login_at(config, endpoint, *security, streams.lines);
    if (attempt.session) attempt.session->endpoint_index = index;
    if (attempt.session || !attempt.try_next || tried + 1 == count) {
      return std::move(attempt.session);
    }
    std::fflush(streams.lines);
    std::string line = "could not log in at " + endpoint + ": ";
    text::append_shown(line, attempt.session.error().carried(), streams.failure_controls);
    print_line(streams.failures, line + "; trying the next endpoint");
  }
}

Status logout(protocol::QueryServiceClient& stub, std::string session_id) {
  query::LogoutRequest request;
  request.set_session_id(std::move(session_id));
  // The console ends after a logout whatever its outcome, so it waits no longer than for a
  // connect.
  const protocol::RpcResult<query::LogoutResponse> response =
      stub.logout(request, std::chrono::system_clock::now() + stub.connect_timeout());
  if (!response) return tl::unexpected(from_rpc(response.error()));
  if (response->status() != 0) return fail(ErrorKind::FailToCloseSession, response->msg());
  return {};
}

}  // namespace zembrova
