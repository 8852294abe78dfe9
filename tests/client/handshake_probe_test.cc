#include "client/handshake_probe.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/certificates.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using testing::CertificateAuthority;
using testing::PemPair;

std::string file_text(const std::string& path) {
  std::ifstream stream(path);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// A server of OpenSSL's own on a loopback port that answers one connection: unlike gRPC's, it
// sends the alert with which it ends a handshake, and a byte of data to a client it accepts. With
// `client_ca` it requires a client certificate signed by that CA; `version` caps its TLS version.
class OneConnectionServer {
 public:
  OneConnectionServer(const PemPair& server, const std::string& client_ca, int version)
      : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    ctx_ = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_max_proto_version(ctx_, version);
    SSL_CTX_use_certificate_file(ctx_, server.cert_file.c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx_, server.key_file.c_str(), SSL_FILETYPE_PEM);
    if (!client_ca.empty()) {
      SSL_CTX_load_verify_locations(ctx_, client_ca.c_str(), nullptr);
      SSL_CTX_set_client_CA_list(ctx_, SSL_load_client_CA_file(client_ca.c_str()));
      SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    thread_ = std::thread([this] { serve(); });
  }
  ~OneConnectionServer() {
    if (thread_.joinable()) thread_.join();
    SSL_CTX_free(ctx_);
    ::close(listener_);
  }

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  void serve() {
    // A probe that never connects must not hold the test forever.
    pollfd entry{listener_, POLLIN, 0};
    if (::poll(&entry, 1, 30000) != 1) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd);
    // Accepting judges the client's certificate too: the server reads the client's last
    // handshake message before it is done. A client it accepts gets a byte of data.
    if (SSL_accept(ssl) == 1) SSL_write(ssl, "x", 1);
    SSL_free(ssl);
    ::close(fd);
  }

  int listener_;
  int port_ = 0;
  SSL_CTX* ctx_ = nullptr;
  std::thread thread_;
};

class HandshakeProbeTest : public ::testing::Test {
 protected:
  TlsIdentity identity(const std::optional<PemPair>& client) const {
    TlsIdentity identity{.roots = file_text(ca_.cert_file()), .cert_chain = "", .private_key = ""};
    if (client) {
      identity.cert_chain = file_text(client->cert_file);
      identity.private_key = file_text(client->key_file);
    }
    return identity;
  }

  testing::TempDir dir_;
  CertificateAuthority ca_{dir_.path(), "ca"};
  CertificateAuthority other_ca_{dir_.path(), "other-ca"};
  PemPair server_ = ca_.issue("server", {.ip_addresses = {"127.0.0.1"}});
  PemPair client_ = ca_.issue("client", {.dns_names = {"client"}});
  PemPair other_client_ = other_ca_.issue("other-client", {.dns_names = {"client"}});
};

TEST_F(HandshakeProbeTest, SeesTheRequestAndTheAlertOfAServerThatRefusesTheClient) {
  struct Case {
    std::string name;
    int version;
    std::optional<PemPair> client;
    std::optional<int> alert;
  };
  const std::vector<Case> cases = {
      {"TLS 1.3, no certificate", TLS1_3_VERSION, std::nullopt, TLS13_AD_CERTIFICATE_REQUIRED},
      {"TLS 1.3, certificate of another CA", TLS1_3_VERSION, other_client_, TLS1_AD_UNKNOWN_CA},
      {"TLS 1.2, no certificate", TLS1_2_VERSION, std::nullopt, SSL3_AD_HANDSHAKE_FAILURE},
      {"TLS 1.2, certificate of another CA", TLS1_2_VERSION, other_client_, TLS1_AD_UNKNOWN_CA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OneConnectionServer server(server_, ca_.cert_file(), c.version);
    const HandshakeObservation seen =
        probe_handshake(server.address(), identity(c.client), std::nullopt,
                        std::chrono::system_clock::now() + std::chrono::seconds(30));
    EXPECT_TRUE(seen.connected);
    EXPECT_TRUE(seen.tls_record);
    EXPECT_TRUE(seen.asked_for_certificate);
    EXPECT_EQ(seen.alert, c.alert);
    EXPECT_TRUE(seen.closed);
  }
}

TEST_F(HandshakeProbeTest, AServerThatAsksNothingIsSeenToAskNothing) {
  const OneConnectionServer server(server_, "", TLS1_3_VERSION);
  const HandshakeObservation seen =
      probe_handshake(server.address(), identity(client_), std::nullopt,
                      std::chrono::system_clock::now() + std::chrono::seconds(30));
  EXPECT_TRUE(seen.connected);
  EXPECT_TRUE(seen.tls_record);
  EXPECT_FALSE(seen.asked_for_certificate);
  EXPECT_EQ(seen.alert, std::nullopt);
  EXPECT_FALSE(seen.closed);
}

// Without an identity the probe only looks at the first record, as for a clear-text console.
TEST_F(HandshakeProbeTest, WithoutIdentityTheFirstRecordIsEnough) {
  const OneConnectionServer server(server_, ca_.cert_file(), TLS1_3_VERSION);
  const HandshakeObservation seen =
      probe_handshake(server.address(), std::nullopt, std::nullopt,
                      std::chrono::system_clock::now() + std::chrono::seconds(30));
  EXPECT_TRUE(seen.connected);
  EXPECT_TRUE(seen.tls_record);
  EXPECT_FALSE(seen.closed);
}

TEST_F(HandshakeProbeTest, NothingListeningShowsNothing) {
  // A port that was free a moment ago: bound, then closed without listening.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const HandshakeObservation seen =
      probe_handshake("127.0.0.1:" + std::to_string(ntohs(address.sin_port)), identity(client_),
                      std::nullopt, std::chrono::system_clock::now() + std::chrono::seconds(30));
  ::close(fd);
  EXPECT_FALSE(seen.connected);
  EXPECT_FALSE(seen.tls_record);
  EXPECT_FALSE(seen.closed);
}

}  // namespace
}  // namespace zembrova
