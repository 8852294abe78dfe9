#pragma once
// Throwaway certificates for TLS tests, made at run time: a certificate authority and certificates
// it signs, written as PEM files. Keys are P-256 (quick to make).
//
//   TempDir dir;
//   CertificateAuthority ca(dir.path(), "ca");
//   PemPair server = ca.issue("server", {.ip_addresses = {"127.0.0.1"}});
//   ... serve with server.cert_file and server.key_file, trust ca.cert_file() ...

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::testing {

// A certificate file and the file of its private key.
struct PemPair {
  std::string cert_file;
  std::string key_file;
};

// Names a certificate is issued for (its subject alternative names).
struct CertificateNames {
  std::vector<std::string> dns_names{};
  std::vector<std::string> ip_addresses{};  // dotted IPv4
};

class CertificateAuthority {
 public:
  // Makes a self-signed CA certificate valid from a day ago for a year, written to
  // `dir`/`name`.pem with its key in `dir`/`name`.key. Aborts the test program when OpenSSL fails,
  // since no TLS test can run without it.
  CertificateAuthority(const std::filesystem::path& dir, std::string_view name);
  ~CertificateAuthority();
  CertificateAuthority(const CertificateAuthority&) = delete;
  CertificateAuthority& operator=(const CertificateAuthority&) = delete;

  const std::string& cert_file() const { return files_.cert_file; }

  // Issues a certificate signed by this CA for `names`, usable by servers and by clients, written
  // beside the CA's files as `name`.pem and `name`.key (the key readable by its owner only).
  PemPair issue(std::string_view name, const CertificateNames& names) const;

 private:
  std::filesystem::path dir_;
  PemPair files_;
  struct Keys;
  std::unique_ptr<Keys> keys_;  // the CA's key and certificate, in OpenSSL's types
};

}  // namespace zembrova::testing
