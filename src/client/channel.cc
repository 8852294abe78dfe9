#include "client/channel.h"

#include <absl/synchronization/mutex.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/channel_arguments.h>

#include <charconv>
#include <chrono>

#include "client/connect_failure.h"
#include "protocol/channel_ready.h"

namespace zembrova {
namespace {

bool is_uri_char(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:/?#[]@%").find(static_cast<char>(c)) !=
         std::string_view::npos;
}

bool is_valid_port(std::string_view port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  return !port.empty() && error == std::errc() && end == port.data() + port.size() &&
         value <= 65535;
}

}  // namespace

std::optional<std::string> channel_authority(std::string_view uri, bool tls) {
  const std::string_view scheme = tls ? "https://" : "http://";
  if (!uri.starts_with(scheme)) return std::nullopt;
  for (const char c : uri) {
    if (!is_uri_char(static_cast<unsigned char>(c))) return std::nullopt;
  }
  std::string_view authority = uri.substr(scheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // User information is not sent anywhere; the host follows the last "@".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos || close == 1 ||
        authority.find_first_of("[]", 1) != close) {
      return std::nullopt;
    }
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      if (!is_valid_port(port)) return std::nullopt;
    }
  } else {
    if (authority.find_first_of("[]") != std::string_view::npos) return std::nullopt;
    if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
      if (!is_valid_port(port)) return std::nullopt;
    }
  }
  if (host.empty()) return std::nullopt;
  return std::string(host) + ":" + std::string(port.empty() ? (tls ? "443" : "80") : port);
}

Result<std::shared_ptr<grpc::Channel>> connect_channel(std::string_view uri,
                                                       std::uint32_t timeout_seconds,
                                                       const ChannelSecurity& security) {
  const std::optional<std::string> authority = channel_authority(uri, security.tls());
  if (!authority) return tl::unexpected(ErrorCode::from_transport("invalid URI"));

  // The abseil that gRPC comes with is built with its lock-order checks on: every lock of one of
  // gRPC's mutexes then looks up and updates a process-wide graph of lock orders, about a tenth of
  // the CPU of a call for a small batch. They are meant for debugging gRPC itself.
  absl::SetMutexDeadlockDetectionMode(absl::OnDeadlockCycle::kIgnore);

  grpc::ChannelArguments arguments;
  // Batches can be far larger than gRPC's default 4 MiB receive limit.
  arguments.SetMaxReceiveMessageSize(-1);
  // Without a local pool, channels to the same address share one connection process-wide, so a
  // new login would ride on the connection of the session it replaces.
  arguments.SetInt(GRPC_ARG_USE_LOCAL_SUBCHANNEL_POOL, 1);
  if (security.server_name) arguments.SetSslTargetNameOverride(*security.server_name);
  // Only the filters a call of the console needs: the optional ones (retries, per-message
  // compression, the message size check, the idle timer) cost about 8,700 instructions per call,
  // a twentieth of a 32-row batch's. Nothing is retried at this level, requests and responses are
  // never compressed, and no receive limit is set; the deadlines of login and logout are kept.
  arguments.SetInt(GRPC_ARG_MINIMAL_STACK, 1);
  arguments.SetInt(GRPC_ARG_ENABLE_DEADLINE_CHECKS, 1);
  std::shared_ptr<grpc::Channel> channel =
      grpc::CreateCustomChannel("dns:///" + *authority, security.credentials, arguments);

  // WaitForConnected would sit out the whole timeout on a refused connection; following the state
  // lets a refusal fail at once.
  const auto deadline = std::chrono::system_clock::now() + std::chrono::seconds(timeout_seconds);
  if (!protocol::wait_until_ready(*channel, deadline)) {
    // A channel that failed to connect can say why (over TLS: an unknown CA, a name mismatch, a
    // peer that does not speak TLS, a refused client certificate; in clear text: a peer that
    // speaks TLS).
    if (channel->GetState(/*try_to_connect=*/false) == GRPC_CHANNEL_TRANSIENT_FAILURE) {
      return tl::unexpected(
          ErrorCode::from_transport(connect_failure(channel, security, *authority, deadline)));
    }
    return tl::unexpected(ErrorCode::from_transport("transport error"));
  }
  return channel;
}

}  // namespace zembrova
