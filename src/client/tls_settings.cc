#include "client/tls_settings.h"

#include <grpc/support/log.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/support/byte_buffer.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "client/file_text.h"

namespace zembrova {
namespace {

// A trust bundle of the whole web is a few hundred KiB; a file far larger is not a PEM file.
constexpr std::size_t kMaxPemBytes = 16 << 20;

constexpr std::string_view kNoCertificate = "no PEM certificate found";

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using UniqueBio = std::unique_ptr<BIO, BioFree>;
using UniqueX509 = std::unique_ptr<X509, X509Free>;
using UniqueKey = std::unique_ptr<EVP_PKEY, KeyFree>;

// A problem with one of the files: "<key> <path>: <reason>".
tl::unexpected<ErrorCode> file_error(std::string_view key, const std::string& path,
                                     std::string_view reason) {
  return fail(ErrorKind::ConfigFileError,
              std::string(key) + " " + path + ": " + std::string(reason));
}

// Why OpenSSL's last PEM read failed, in its own words, or `nothing_found` when it found no PEM
// block of the kind it looked for; empties OpenSSL's error queue.
std::string pem_reason(std::string_view nothing_found) {
  const unsigned long error = ERR_peek_last_error();
  const char* reason = ERR_reason_error_string(error);
  ERR_clear_error();
  if (reason == nullptr || ERR_GET_REASON(error) == PEM_R_NO_START_LINE) {
    return std::string(nothing_found);
  }
  return reason;
}

UniqueBio memory_bio(const std::string& text) {
  return UniqueBio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

// The first certificate of a PEM text, or why there is none.
tl::expected<UniqueX509, std::string> first_certificate(const std::string& pem) {
  UniqueBio bio = memory_bio(pem);
  UniqueX509 cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!cert) return tl::unexpected(pem_reason(kNoCertificate));
  return cert;
}

// Checks that a PEM text holds one or more certificates and nothing unreadable between them.
tl::expected<void, std::string> check_certificates(const std::string& pem) {
  UniqueBio bio = memory_bio(pem);
  int count = 0;
  while (UniqueX509 cert{PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)}) ++count;
  // Reading stops with "no start line" at the end of the text; any other reason is a bad block.
  std::string reason = pem_reason(kNoCertificate);
  if (count > 0 && reason == kNoCertificate) return {};
  return tl::unexpected(std::move(reason));
}

// Declines to ask for a pass phrase: OpenSSL's default would prompt on the terminal.
int no_pass_phrase(char*, int, int, void*) { return -1; }

tl::expected<UniqueKey, std::string> private_key(const std::string& pem) {
  constexpr std::string_view kNoKey = "no PEM private key found";
  // OpenSSL's decoders call any block that is not a key "unsupported"; say what is missing.
  if (pem.find("PRIVATE KEY-----") == std::string::npos) return tl::unexpected(std::string(kNoKey));
  UniqueBio bio = memory_bio(pem);
  UniqueKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, no_pass_phrase, nullptr));
  if (!key) return tl::unexpected(pem_reason(kNoKey));
  return key;
}

// The system's trusted roots: OpenSSL's bundle file, or the file SSL_CERT_FILE names. (Left to
// itself, gRPC would trust a bundle of its own instead.)
std::string system_roots_file() {
  const char* chosen = std::getenv(X509_get_default_cert_file_env());
  return chosen != nullptr ? chosen : X509_get_default_cert_file();
}

// The contents of the files, each checked, as gRPC takes them.
Result<grpc::SslCredentialsOptions> read_files(const TlsSettings& settings) {
  grpc::SslCredentialsOptions options;
  const std::string_view roots_key = settings.ca_file ? "tls_ca_file" : "system trusted roots";
  const std::string roots_file = settings.ca_file ? *settings.ca_file : system_roots_file();
  auto roots = read_file_text(roots_file, kMaxPemBytes, FileKinds::kRegular);
  if (!roots) return file_error(roots_key, roots_file, roots.error().reason);
  if (auto checked = check_certificates(*roots); !checked) {
    return file_error(roots_key, roots_file, checked.error());
  }
  options.pem_root_certs = std::move(*roots);
  if (settings.cert_file && settings.key_file) {
    auto cert_text = read_file_text(*settings.cert_file, kMaxPemBytes, FileKinds::kRegular);
    if (!cert_text) {
      return file_error("tls_cert_file", *settings.cert_file, cert_text.error().reason);
    }
    auto cert = first_certificate(*cert_text);
    if (!cert) return file_error("tls_cert_file", *settings.cert_file, cert.error());
    auto key_text = read_file_text(*settings.key_file, kMaxPemBytes, FileKinds::kRegular);
    if (!key_text) return file_error("tls_key_file", *settings.key_file, key_text.error().reason);
    auto key = private_key(*key_text);
    if (!key) return file_error("tls_key_file", *settings.key_file, key.error());
    if (X509_check_private_key(cert->get(), key->get()) != 1) {
      ERR_clear_error();
      return file_error("tls_key_file", *settings.key_file,
                        "not the key of the certificate in " + *settings.cert_file);
    }
    options.pem_cert_chain = std::move(*cert_text);
    options.pem_private_key = std::move(*key_text);
  }
  return options;
}

// gRPC logs a failed TLS handshake as an error line of its own, which would stand beside the
// console's exact output; the login's error says the same. Other lines are written as they come.
void log_without_handshake_failures(gpr_log_func_args* args) {
  const std::string_view file = args->file;
  const std::string_view message = args->message;
  if (file.ends_with("ssl_transport_security.cc") && message.starts_with("Handshake failed")) {
    return;
  }
  std::fprintf(stderr, "%s %s:%d] %s\n", gpr_log_severity_string(args->severity), args->file,
               args->line, args->message);
}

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

}  // namespace

std::string describe_tls_failure(std::string_view grpc_message) {
  constexpr std::string_view kTransportError = "transport error";
  // "...; last error: CODE: ADDRESS: REASON", where ADDRESS is "ipv4:HOST:PORT" or the like.
  std::string_view reason = grpc_message;
  if (!consume_through(reason, "last error: ") || !consume_through(reason, ": ")) {
    return std::string(kTransportError);
  }
  for (std::string_view scheme : {"ipv4:", "ipv6:", "unix:"}) {
    if (reason.starts_with(scheme)) consume_through(reason, ": ");
  }
  if (reason.empty()) return std::string(kTransportError);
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

std::string tls_connect_failure(const std::shared_ptr<grpc::Channel>& channel) {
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
  return describe_tls_failure(status.error_message());
}

ChannelSecurity ChannelSecurity::clear_text() {
  return ChannelSecurity{"http://", grpc::InsecureChannelCredentials(), std::nullopt};
}

Result<ChannelSecurity> channel_security(const TlsSettings& settings) {
  if (!settings.enabled) return ChannelSecurity::clear_text();
  Result<grpc::SslCredentialsOptions> options = read_files(settings);
  if (!options) return tl::unexpected(std::move(options.error()));
  static std::once_flag log_once;
  std::call_once(log_once, [] { gpr_set_log_function(log_without_handshake_failures); });
  return ChannelSecurity{"https://", grpc::SslCredentials(*options), settings.server_name};
}

}  // namespace zembrova
