/*
 * Makes P-256 keys and X.509 certificates with OpenSSL and writes each pair out as PEM files. The
 * constructor builds a self-signed CA and keeps its key and certificate in memory, where issue()
 * takes the issuer name and the signing key for each certificate. Both work in the same order:
 * subject, key and validity first, then issuer name and extensions, then the signature, then the
 * files. A failing OpenSSL call prints its error queue and aborts, so later steps can rely on
 * earlier ones.
 */
#include "support/certificates.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>

namespace zembrova::testing {
namespace {

constexpr long kDay = 24 * 60 * 60;

[[noreturn]] void give_up(std::string_view what) {
  // A string_view need not end in a NUL, so its length goes along as the precision.
  std::fprintf(stderr, "test certificates: %.*s failed\n", static_cast<int>(what.size()),
               what.data());
  ERR_print_errors_fp(stderr);
  std::abort();
}

// For OpenSSL calls that report failure by a null pointer; hands the pointer through without
// taking ownership.
template <typename T>
T* checked(T* made, std::string_view what) {
  if (made == nullptr) give_up(what);
  return made;
}

// Only 1 counts as success, so 0 and negative statuses both abort. A call that returns a length
// needs mapping to 1 first.
void check(int status, std::string_view what) {
  if (status != 1) give_up(what);
}

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};
using UniqueKey = std::unique_ptr<EVP_PKEY, KeyFree>;
using UniqueX509 = std::unique_ptr<X509, X509Free>;

UniqueKey new_key() { return UniqueKey(checked(EVP_EC_gen("P-256"), "making a key")); }

// A certificate for `key` named `common_name`, valid from a day ago for a year, without
// extensions and unsigned.
UniqueX509 new_certificate(EVP_PKEY* key, std::string_view common_name) {
  // Serial numbers only need to differ between the certificates of one test run.
  static long serial = 0;
  UniqueX509 cert(checked(X509_new(), "X509_new"));
  check(X509_set_version(cert.get(), X509_VERSION_3), "X509_set_version");
  check(ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), ++serial), "serial number");
  // Offsets are in seconds from now: -86400 here and 365 * 86400 = 31536000 for the end.
  checked(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay), "notBefore");
  checked(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365 * kDay), "notAfter");
  check(X509_set_pubkey(cert.get(), key), "X509_set_pubkey");
  // The length -1 below makes OpenSSL look for a terminating NUL, which this copy has.
  const std::string name(common_name);
  check(X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0),
        "subject name");
  return cert;
}

// Adds the extension `nid` written in OpenSSL's configuration syntax, e.g. "critical,CA:TRUE".
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  // The context tells OpenSSL which certificates to derive values from: "hash" needs the subject's
  // public key, "keyid" the issuer's key identifier. Both must be set before this runs.
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension =
      checked(X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str()), value);
  // Adds a copy at the end (-1), so the extension made here still has to be freed.
  check(X509_add_ext(cert, extension, -1), "X509_add_ext");
  X509_EXTENSION_free(extension);
}

PemPair write_pair(const std::filesystem::path& dir, std::string_view name, X509* cert,
                   EVP_PKEY* key) {
  PemPair files{(dir / (std::string(name) + ".pem")).string(),
                (dir / (std::string(name) + ".key")).string()};
  // BIO_free closes the file and writes out what is buffered, so both files are complete on
  // return. The key is written without a cipher, hence unencrypted.
  BIO* out = checked(BIO_new_file(files.cert_file.c_str(), "w"), files.cert_file);
  check(PEM_write_bio_X509(out, cert), files.cert_file);
  BIO_free(out);
  out = checked(BIO_new_file(files.key_file.c_str(), "w"), files.key_file);
  check(PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr), files.key_file);
  BIO_free(out);
  // As a private key should be kept: readable by its owner only.
  std::filesystem::permissions(
      files.key_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  return files;
}

}  // namespace

struct CertificateAuthority::Keys {
  UniqueKey key;
  UniqueX509 cert;
};

CertificateAuthority::CertificateAuthority(const std::filesystem::path& dir, std::string_view name)
    : dir_(dir), keys_(std::make_unique<Keys>()) {
  keys_->key = new_key();
  keys_->cert = new_certificate(keys_->key.get(), name);
  X509* cert = keys_->cert.get();
  // Issuer and subject are the same name, as a self-signed certificate needs.
  check(X509_set_issuer_name(cert, X509_get_subject_name(cert)), "issuer name");
  add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(cert, cert, NID_subject_key_identifier, "hash");
  // X509_sign returns the signature's length, or 0 on failure, so it is mapped to the 1 that
  // check() expects. It comes last because the signature covers the names and extensions set
  // above.
  check(X509_sign(cert, keys_->key.get(), EVP_sha256()) > 0 ? 1 : 0, "signing");
  files_ = write_pair(dir_, name, cert, keys_->key.get());
}

// Defaulted here, where Keys is complete, because unique_ptr cannot delete an incomplete type.
CertificateAuthority::~CertificateAuthority() = default;

PemPair CertificateAuthority::issue(std::string_view name, const CertificateNames& names) const {
  UniqueKey key = new_key();
  UniqueX509 cert = new_certificate(key.get(), name);
  X509* issuer = keys_->cert.get();
  // A verifier finds the CA by this name, so it must equal the CA's subject.
  check(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer)), "issuer name");
  add_extension(cert.get(), issuer, NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), issuer, NID_key_usage, "critical,digitalSignature,keyAgreement");
  add_extension(cert.get(), issuer, NID_ext_key_usage, "serverAuth,clientAuth");
  add_extension(cert.get(), issuer, NID_authority_key_identifier, "keyid");
  std::string alternative_names;
  for (const std::string& dns : names.dns_names) alternative_names += ",DNS:" + dns;
  for (const std::string& ip : names.ip_addresses) alternative_names += ",IP:" + ip;
  if (!alternative_names.empty()) {
    add_extension(cert.get(), issuer, NID_subject_alt_name, alternative_names.substr(1));
  }
  // Signed with the CA's key, not with the new certificate's own.
  check(X509_sign(cert.get(), keys_->key.get(), EVP_sha256()) > 0 ? 1 : 0, "signing");
  return write_pair(dir_, name, cert.get(), key.get());
}

}  // namespace zembrova::testing
