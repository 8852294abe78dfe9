#include "client/connect_failure.h"

#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>
#include <openssl/ssl3.h>
#include <openssl/tls1.h>

namespace zembrova {
namespace {

constexpr std::string_view kTransportError = "transport error";

// Removes `prefix` from the start of `text`; false when `text` does not start with it.
bool consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Removes everything up to and including the first `separator`; false when there is none.
bool consume_through(std::string_view& text, std::string_view separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return false;
  text.remove_prefix(at + separator.size());
  return true;
}

// gRPC's account of a connection attempt: "...; last error: CODE: ADDRESS: REASON", where
// ADDRESS is "ipv4:HOST:PORT" or the like, and may be missing.
struct LastError {
  std::string_view scheme;   // "ipv4:", "ipv6:", "unix:"; empty without an address
  std::string_view address;  // after the scheme
  std::string_view reason;
};

std::optional<LastError> parse_last_error(std::string_view message) {
  LastError last;
  std::string_view rest = message;
  if (!consume_through(rest, "last error: ") || !consume_through(rest, ": ")) return std::nullopt;
  for (std::string_view scheme : {"ipv4:", "ipv6:", "unix:"}) {
    if (!rest.starts_with(scheme)) continue;
    const std::size_t end = rest.find(": ");
    if (end == std::string_view::npos) break;
    last.scheme = scheme;
    last.address = rest.substr(scheme.size(), end - scheme.size());
    rest.remove_prefix(end + 2);
  }
  last.reason = rest;
  return last;
}

// gRPC's message for the channel's last connection attempt.
std::string last_connect_error(const std::shared_ptr<grpc::Channel>& channel) {
  grpc::ClientContext context;
  // A channel in TRANSIENT_FAILURE fails a call that may not wait at once, with its last error;
  // the deadline only matters should the channel have left that state meanwhile.
  context.set_wait_for_ready(false);
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(200));
  grpc::CompletionQueue queue;
  grpc::GenericStub stub(channel);
  grpc::Slice empty;
  const grpc::ByteBuffer request(&empty, 1);
  grpc::ByteBuffer response;
  grpc::Status status;
  auto call =
      stub.PrepareUnaryCall(&context, "/zembrova.console.ConnectionCheck/Check", request, &queue);
  call->StartCall();
  call->Finish(&response, &status, &status);
  void* tag = nullptr;
  bool ok = false;
  queue.Next(&tag, &ok);
  queue.Shutdown();
  while (queue.Next(&tag, &ok)) {
  }
  return status.error_message();
}

// The name gRPC indicates to the server: the name to verify, or else the endpoint's host unless
// that is an address.
std::optional<std::string> indicated_name(const ChannelSecurity& security,
                                          std::string_view authority) {
  if (security.server_name) return security.server_name;
  const std::string_view host = authority.substr(0, authority.rfind(':'));
  const bool address =
      host.starts_with('[') || host.find_first_not_of("0123456789.") == std::string_view::npos;
  if (address || host.empty()) return std::nullopt;
  return std::string(host);
}

// The alerts by which a server that asked for a client certificate says that it refuses the one
// it got, or that none came, with their names (RFC 8446's, in words; OpenSSL 3.0 has no name for
// "certificate required").
struct CertificateAlert {
  int code;
  std::string_view name;
};
constexpr CertificateAlert kCertificateAlerts[] = {
    {SSL3_AD_HANDSHAKE_FAILURE, "handshake failure"},
    {SSL3_AD_BAD_CERTIFICATE, "bad certificate"},
    {SSL3_AD_UNSUPPORTED_CERTIFICATE, "unsupported certificate"},
    {SSL3_AD_CERTIFICATE_REVOKED, "certificate revoked"},
    {SSL3_AD_CERTIFICATE_EXPIRED, "certificate expired"},
    {SSL3_AD_CERTIFICATE_UNKNOWN, "certificate unknown"},
    {TLS1_AD_UNKNOWN_CA, "unknown CA"},
    {TLS1_AD_ACCESS_DENIED, "access denied"},
    {TLS13_AD_CERTIFICATE_REQUIRED, "certificate required"},
};

const CertificateAlert* certificate_alert(const std::optional<int>& alert) {
  if (!alert) return nullptr;
  for (const CertificateAlert& known : kCertificateAlerts) {
    if (known.code == *alert) return &known;
  }
  return nullptr;
}

}  // namespace

std::string describe_tls_failure(std::string_view grpc_message) {
  const std::optional<LastError> last = parse_last_error(grpc_message);
  if (!last || last->reason.empty()) return std::string(kTransportError);
  std::string_view reason = last->reason;
  if (consume(reason, "Ssl handshake failed")) {
    // "...: SSL_ERROR_SSL: error:0A000086:SSL routines::certificate verify failed": OpenSSL's
    // reason comes last.
    reason.remove_prefix(reason.rfind(':') + 1);
    while (reason.starts_with(' ')) reason.remove_prefix(1);
    return std::string(kTransportError) + ": TLS handshake failed" +
           (reason.empty() ? "" : ": " + std::string(reason));
  }
  if (reason.starts_with("Peer name ")) {
    return std::string(kTransportError) + ": TLS handshake failed: " + std::string(reason);
  }
  return std::string(kTransportError) + ": " + std::string(reason);
}

std::optional<std::string> probe_address(std::string_view grpc_message, bool tls) {
  const std::optional<LastError> last = parse_last_error(grpc_message);
  if (!last || (last->scheme != "ipv4:" && last->scheme != "ipv6:")) return std::nullopt;
  const bool ended = last->reason.starts_with("Socket closed") ||
                     last->reason.starts_with("Connection reset by peer");
  const bool alert = tls && last->reason.starts_with("Ssl handshake failed") &&
                     last->reason.find(" alert ") != std::string_view::npos;
  if (!ended && !alert) return std::nullopt;
  return std::string(last->address);
}

std::optional<std::string> explain_observation(const HandshakeObservation& seen, bool tls,
                                               bool client_certificate) {
  if (!tls) {
    if (!seen.tls_record) return std::nullopt;
    return "the server seems to speak TLS (tls = true connects over TLS)";
  }
  const CertificateAlert* alert = certificate_alert(seen.alert);
  // A handshake failure alert names no cause of its own; it counts only from a server that asked
  // for a certificate.
  const bool about_certificate =
      seen.asked_for_certificate || (alert && alert->code != SSL3_AD_HANDSHAKE_FAILURE);
  if (!seen.closed || !about_certificate || (seen.alert && !alert)) return std::nullopt;
  std::string reason = client_certificate
                           ? "TLS handshake failed: the server refused the client certificate"
                           : "TLS handshake failed: the server asked for a client certificate, "
                             "and none is configured";
  if (alert) reason += " (alert: " + std::string(alert->name) + ")";
  return reason;
}

std::string connect_failure(const std::shared_ptr<grpc::Channel>& channel,
                            const ChannelSecurity& security, std::string_view authority,
                            std::chrono::system_clock::time_point deadline) {
  const std::string message = last_connect_error(channel);
  const std::string described =
      security.tls() ? describe_tls_failure(message) : std::string(kTransportError);
  const std::optional<std::string> address = probe_address(message, security.tls());
  if (!address) return described;
  const HandshakeObservation seen =
      probe_handshake(*address, security.identity, indicated_name(security, authority), deadline);
  const bool client_certificate = security.identity && !security.identity->cert_chain.empty();
  const std::optional<std::string> reason =
      explain_observation(seen, security.tls(), client_certificate);
  return reason ? std::string(kTransportError) + ": " + *reason : described;
}

}  // namespace zembrova
