#pragma once
// A look of the console's own at a server that gRPC could not connect to: one TCP connection to
// the address gRPC tried, a TLS handshake with OpenSSL, and what the server sent back. gRPC says
// only "Socket closed" when a server ends the connection after its part of the handshake, and
// nothing at all about the bytes a TLS server sends to a clear-text client.

#include <chrono>
#include <optional>
#include <string>

namespace zembrova {

// What the console presents in a handshake: PEM texts as read from the TLS settings' files.
struct TlsIdentity {
  std::string roots;        // the trusted roots
  std::string cert_chain;   // empty: no client certificate
  std::string private_key;  // the certificate's key
};

// What a probe saw of the server.
struct HandshakeObservation {
  bool connected = false;   // the TCP connection was made
  bool tls_record = false;  // the first bytes from the server began a TLS alert or handshake
                            // record (0x15 0x03 or 0x16 0x03)
  bool asked_for_certificate = false;  // the server sent a CertificateRequest
  std::optional<int> alert{};          // the fatal alert received (its description code)
  bool closed = false;                 // the server ended the connection, with or without an alert
};

// The server at `address` (numeric "HOST:PORT", "[HOST]:PORT" for IPv6: no name is looked up, so
// that no other address is ever reached) answering a TLS handshake, all within `deadline`.
// Without `identity` the probe only waits for the first record, verifying nothing. With it, the
// server's chain is verified against the roots (its name was checked by gRPC on the same
// address), the client certificate is given when there is one, and after the handshake the probe
// waits for the server's first data, an alert or the end of the connection. `server_name` is sent
// as the server name indication. SIGPIPE is held back from the calling thread meanwhile.
HandshakeObservation probe_handshake(const std::string& address,
                                     const std::optional<TlsIdentity>& identity,
                                     const std::optional<std::string>& server_name,
                                     std::chrono::system_clock::time_point deadline);

}  // namespace zembrova
