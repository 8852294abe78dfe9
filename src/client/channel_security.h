#pragma once
// TLS for the connection to the server: what a channel needs to apply the TLS settings (URI
// scheme, channel credentials, the name to verify).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/handshake_probe.h"
#include "error/error_code.h"
#include "settings/tls_settings.h"

namespace grpc {
class ChannelCredentials;
}  // namespace grpc

namespace zembrova {

// What a channel needs from the TLS settings.
struct ChannelSecurity {
  std::string_view scheme;  // "http://" or "https://", the start of the endpoint URI
  std::shared_ptr<grpc::ChannelCredentials> credentials;
  std::optional<std::string> server_name;  // set: verify this name instead of the URI's host
  std::optional<TlsIdentity> identity;     // with TLS: what the credentials were made of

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
// A private key file that users other than its owner may read is used all the same, with the
// line of key_file_warning on standard error, once per run however often the files are read.
//
// With TLS on, gRPC's own log line about a failed TLS handshake is kept off standard error from
// then on (connect_failure reports it); its other lines are still written there.
Result<ChannelSecurity> channel_security(const TlsSettings& settings);

// The warning for a private key file of the given permission bits (st_mode & 07777) that its
// group or others may read, or nothing for a key only its owner may read.
//   key_file_warning("/k.pem", 0644) == "Attention: the key file /k.pem is readable by others "
//                                       "(mode 0644); it should be readable by its owner only"
//   key_file_warning("/k.pem", 0640) == "Attention: the key file /k.pem is readable by its group "
//                                       "(mode 0640); it should be readable by its owner only"
std::optional<std::string> key_file_warning(std::string_view path, unsigned mode);

}  // namespace zembrova
