#pragma once
// The TLS settings of the connection to the server, as the configuration file gives them.

#include <optional>
#include <string>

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

}  // namespace zembrova
