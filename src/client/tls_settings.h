#pragma once
// TLS for the connection to the server: the settings taken from the configuration, and what a
// channel needs to apply them (URI scheme, channel credentials, the name to verify).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "error/error_code.h"

namespace grpc {
class Channel;
class ChannelCredentials;
}  // namespace grpc

namespace zembrova {

// Members have initializers so that designated initializers may leave any of them out.
struct TlsSettings {
  // Whether to connect over TLS at all. Off by default: the channel speaks clear-text HTTP/2.
  bool enabled = false;
  // PEM file of trusted roots to verify the server with; absent means the system's roots
  // (OpenSSL's bundle file, or the file that SSL_CERT_FILE names).
  std::optional<std::string> ca_file{};
  // PEM client certificate and its private key, for servers that require one (both or neither).
  std::optional<std::string> cert_file{};
  std::optional<std::string> key_file{};
  // The name the server's certificate must carry, when not the endpoint's host.
  std::optional<std::string> server_name{};

  friend bool operator==(const TlsSettings&, const TlsSettings&) = default;
};

// What a channel needs from the TLS settings.
struct ChannelSecurity {
  std::string_view scheme;  // "http://" or "https://", the start of the endpoint URI
  std::shared_ptr<grpc::ChannelCredentials> credentials;
  std::optional<std::string> server_name;  // set: verify this name instead of the URI's host

  // "http://" with clear-text credentials.
  static ChannelSecurity clear_text();
  bool tls() const { return scheme == "https://"; }
};

// Clear-text credentials and "http://" when TLS is off. Otherwise reads the trusted roots (the CA
// file or the system's), certificate and key files and checks that each holds what it should
// (PEM certificates; a PEM private key that belongs to the certificate), so that a bad file is
// reported before any connection is tried.
// A failure is ConfigFileError naming the key, the file and the reason, e.g.
//   ConfigFileError("tls_ca_file /etc/ca.pem: No such file or directory")
//
// With TLS on, gRPC's own log line about a failed TLS handshake is kept off standard error from
// then on (tls_connect_failure reports it); its other lines are still written there.
Result<ChannelSecurity> channel_security(const TlsSettings& settings);

// Why a TLS channel that has failed to connect (in TRANSIENT_FAILURE) failed, as the text of a
// transport error, from gRPC's account of its last connection attempt: see
// describe_tls_failure. Asks with a call that fails at once on such a channel, without waiting
// for it and without reaching the server.
std::string tls_connect_failure(const std::shared_ptr<grpc::Channel>& channel);

// The text of a transport error for the message of a call failed by a channel that could not
// connect: "transport error", then ": TLS handshake failed: " and the reason when the message
// reports a failed handshake or a certificate without the name asked for, or ": " and the
// connection's own reason otherwise.
//   describe_tls_failure("failed to connect to all addresses; last error: UNKNOWN: "
//                        "ipv4:127.0.0.1:7000: Ssl handshake failed: SSL_ERROR_SSL: "
//                        "error:0A000086:SSL routines::certificate verify failed")
//     == "transport error: TLS handshake failed: certificate verify failed"
std::string describe_tls_failure(std::string_view grpc_message);

}  // namespace zembrova
