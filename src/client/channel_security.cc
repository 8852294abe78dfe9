#include "client/channel_security.h"

#include <grpc/support/log.h>
#include <grpcpp/security/credentials.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "client/owned.h"
#include "text/file_text.h"

namespace zembrova {
namespace {

// A trust bundle of the whole web is a few hundred KiB; a file far larger is not a PEM file.
constexpr std::size_t kMaxPemBytes = 16 << 20;

constexpr std::string_view kNoCertificate = "no PEM certificate found";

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

// Warns about a key file that others may read, the first time a key is read in this run: the
// settings do not change within a run, and a warning at every login would repeat itself.
void warn_about_key_file(const std::string& path) {
  static std::once_flag key_checked;
  std::call_once(key_checked, [&] {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return;
    if (const auto warning = key_file_warning(path, status.st_mode & 07777)) {
      std::fprintf(stderr, "%s\n", warning->c_str());
    }
  });
}

// The contents of the files, each checked, as gRPC takes them.
Result<grpc::SslCredentialsOptions> read_files(const TlsSettings& settings) {
  grpc::SslCredentialsOptions options;
  const std::string_view roots_key = settings.ca_file ? "tls_ca_file" : "system trusted roots";
  const std::string roots_file = settings.ca_file ? *settings.ca_file : system_roots_file();
  auto roots = text::read_file_text(roots_file, kMaxPemBytes, text::FileKinds::kRegular);
  if (!roots) return file_error(roots_key, roots_file, roots.error().reason);
  if (auto checked = check_certificates(*roots); !checked) {
    return file_error(roots_key, roots_file, checked.error());
  }
  options.pem_root_certs = std::move(*roots);
  if (settings.cert_file && settings.key_file) {
    auto cert_text =
        text::read_file_text(*settings.cert_file, kMaxPemBytes, text::FileKinds::kRegular);
    if (!cert_text) {
      return file_error("tls_cert_file", *settings.cert_file, cert_text.error().reason);
    }
    auto cert = first_certificate(*cert_text);
    if (!cert) return file_error("tls_cert_file", *settings.cert_file, cert.error());
    auto key_text =
        text::read_file_text(*settings.key_file, kMaxPemBytes, text::FileKinds::kRegular);
    if (!key_text) return file_error("tls_key_file", *settings.key_file, key_text.error().reason);
    auto key = private_key(*key_text);
    if (!key) return file_error("tls_key_file", *settings.key_file, key.error());
    if (X509_check_private_key(cert->get(), key->get()) != 1) {
      ERR_clear_error();
      return file_error("tls_key_file", *settings.key_file,
                        "not the key of the certificate in " + *settings.cert_file);
    }
    warn_about_key_file(*settings.key_file);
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

}  // namespace

std::optional<std::string> key_file_warning(std::string_view path, unsigned mode) {
  return text::readable_by_others_warning("key file", path, mode);
}

ChannelSecurity ChannelSecurity::clear_text() {
  return ChannelSecurity{"http://", grpc::InsecureChannelCredentials(), std::nullopt, std::nullopt};
}

Result<ChannelSecurity> channel_security(const TlsSettings& settings) {
  if (!settings.enabled) return ChannelSecurity::clear_text();
  Result<grpc::SslCredentialsOptions> options = read_files(settings);
  if (!options) return tl::unexpected(std::move(options.error()));
  static std::once_flag log_once;
  std::call_once(log_once, [] { gpr_set_log_function(log_without_handshake_failures); });
  TlsIdentity identity{options->pem_root_certs, options->pem_cert_chain, options->pem_private_key};
  return ChannelSecurity{"https://", grpc::SslCredentials(*options), settings.server_name,
                         std::move(identity)};
}

}  // namespace zembrova
