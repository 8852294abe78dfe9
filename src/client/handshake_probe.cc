#include "client/handshake_probe.h"

#include <netdb.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "client/owned.h"
#include "text/sigpipe_held.h"
#include "text/unique_fd.h"

namespace zembrova {
namespace {

struct AddrInfoFree {
  void operator()(addrinfo* info) const { freeaddrinfo(info); }
};

// Waits until the socket is ready for `events`; false when the deadline comes first.
bool wait_for(int fd, short events, std::chrono::system_clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::system_clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// A connected non-blocking socket to the numeric address, or -1.
int connect_to(const std::string& address, std::chrono::system_clock::time_point deadline) {
  std::string host = address.substr(0, address.rfind(':'));
  const std::string port = address.substr(address.rfind(':') + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  addrinfo hints{};
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
  const std::unique_ptr<addrinfo, AddrInfoFree> info(found);
  const int fd = ::socket(info->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  text::UniqueFd socket(fd);
  if (::connect(fd, info->ai_addr, info->ai_addrlen) != 0) {
    if (errno != EINPROGRESS || !wait_for(fd, POLLOUT, deadline)) return -1;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return -1;
  }
  return socket.release();
}

// What the message callback fills in while the handshake runs.
struct Watch {
  HandshakeObservation& seen;
  bool any_record = false;  // a record header from the server has been seen
};

// Records what the server sends, record by record.
void watch_server(int write_p, int, int content_type, const void* buf, std::size_t len, SSL*,
                  void* arg) {
  if (write_p) return;
  auto& watch = *static_cast<Watch*>(arg);
  HandshakeObservation& seen = watch.seen;
  const auto* bytes = static_cast<const unsigned char*>(buf);
  if (content_type == SSL3_RT_HEADER && len >= 2) {
    // Only the very first record tells whether the server speaks TLS at all.
    static_assert(SSL3_RT_ALERT == 0x15 && SSL3_RT_HANDSHAKE == 0x16);
    if (!watch.any_record) {
      seen.tls_record = (bytes[0] == SSL3_RT_ALERT || bytes[0] == SSL3_RT_HANDSHAKE) &&
                        bytes[1] == SSL3_VERSION_MAJOR;
    }
    watch.any_record = true;
  } else if (content_type == SSL3_RT_HANDSHAKE && len >= 1 &&
             bytes[0] == SSL3_MT_CERTIFICATE_REQUEST) {
    seen.asked_for_certificate = true;
  } else if (content_type == SSL3_RT_ALERT && len >= 2 && bytes[0] == SSL3_AL_FATAL) {
    seen.alert = bytes[1];
  }
}

// Loads the identity into the context; false when OpenSSL takes none of it (the files were
// checked before, so this does not happen in practice).
bool use_identity(SSL_CTX* ctx, const TlsIdentity& identity) {
  X509_STORE* store = SSL_CTX_get_cert_store(ctx);
  UniqueBio roots(BIO_new_mem_buf(identity.roots.data(), static_cast<int>(identity.roots.size())));
  while (UniqueX509 cert{PEM_read_bio_X509(roots.get(), nullptr, nullptr, nullptr)}) {
    X509_STORE_add_cert(store, cert.get());
  }
  ERR_clear_error();
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  if (identity.cert_chain.empty()) return true;
  UniqueBio chain(
      BIO_new_mem_buf(identity.cert_chain.data(), static_cast<int>(identity.cert_chain.size())));
  UniqueX509 leaf(PEM_read_bio_X509(chain.get(), nullptr, nullptr, nullptr));
  if (!leaf || SSL_CTX_use_certificate(ctx, leaf.get()) != 1) return false;
  while (UniqueX509 cert{PEM_read_bio_X509(chain.get(), nullptr, nullptr, nullptr)}) {
    SSL_CTX_add1_chain_cert(ctx, cert.get());
  }
  ERR_clear_error();
  UniqueBio key_text(
      BIO_new_mem_buf(identity.private_key.data(), static_cast<int>(identity.private_key.size())));
  const UniqueKey key(PEM_read_bio_PrivateKey(key_text.get(), nullptr, nullptr, nullptr));
  return key && SSL_CTX_use_PrivateKey(ctx, key.get()) == 1;
}

enum class Outcome { kDone, kFailed, kStopped };

// Runs `step` (SSL_connect or SSL_read) until it succeeds (kDone), fails (kFailed, with
// `failure` set to OpenSSL's error kind), or the deadline passes or `enough` holds (kStopped).
template <typename Step, typename Enough>
Outcome drive(SSL* ssl, int fd, std::chrono::system_clock::time_point deadline, Step step,
              Enough enough, int& failure) {
  while (true) {
    const int result = step();
    if (result > 0) return Outcome::kDone;
    if (enough()) return Outcome::kStopped;
    const int error = SSL_get_error(ssl, result);
    if (error == SSL_ERROR_WANT_READ) {
      if (!wait_for(fd, POLLIN, deadline)) return Outcome::kStopped;
    } else if (error == SSL_ERROR_WANT_WRITE) {
      if (!wait_for(fd, POLLOUT, deadline)) return Outcome::kStopped;
    } else {
      failure = error;
      return Outcome::kFailed;
    }
  }
}

// Whether a failed step means that the server ended the connection (rather than, say, that its
// certificate did not verify here).
bool ended_by_server(int failure, const HandshakeObservation& seen) {
  if (seen.alert || failure == SSL_ERROR_ZERO_RETURN || failure == SSL_ERROR_SYSCALL) return true;
  return failure == SSL_ERROR_SSL &&
         ERR_GET_REASON(ERR_peek_last_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING;
}

}  // namespace

HandshakeObservation probe_handshake(const std::string& address,
                                     const std::optional<TlsIdentity>& identity,
                                     const std::optional<std::string>& server_name,
                                     std::chrono::system_clock::time_point deadline) {
  HandshakeObservation seen;
  // OpenSSL writes to the socket with write(): a server that has closed the connection must not
  // end the console with SIGPIPE.
  const text::SigpipeHeld held;
  const text::UniqueFd socket(connect_to(address, deadline));
  if (socket.get() < 0) return seen;
  seen.connected = true;
  const UniqueSslContext ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx || (identity && !use_identity(ctx.get(), *identity))) return seen;
  const UniqueSsl ssl(SSL_new(ctx.get()));
  if (!ssl || SSL_set_fd(ssl.get(), socket.get()) != 1) return seen;
  // gRPC servers speak HTTP/2 only and may refuse a client that does not offer it.
  static constexpr unsigned char kAlpn[] = {2, 'h', '2'};
  SSL_set_alpn_protos(ssl.get(), kAlpn, sizeof kAlpn);
  if (server_name) SSL_set_tlsext_host_name(ssl.get(), server_name->c_str());
  SSL_set_msg_callback(ssl.get(), watch_server);
  Watch watch{seen};
  SSL_set_msg_callback_arg(ssl.get(), &watch);

  // Without an identity the first record is all that is asked for.
  const auto enough = [&] { return !identity && watch.any_record; };
  int failure = SSL_ERROR_NONE;
  Outcome outcome = drive(
      ssl.get(), socket.get(), deadline, [&] { return SSL_connect(ssl.get()); }, enough, failure);
  if (outcome == Outcome::kDone && identity) {
    // Over TLS 1.3 the server judges the client's certificate after the client has finished its
    // part: its verdict is the first thing read after the handshake.
    char data[256];
    outcome = drive(
        ssl.get(), socket.get(), deadline, [&] { return SSL_read(ssl.get(), data, sizeof data); },
        [] { return false; }, failure);
  }
  seen.closed = outcome == Outcome::kFailed && ended_by_server(failure, seen);
  ERR_clear_error();
  return seen;
}

}  // namespace zembrova
