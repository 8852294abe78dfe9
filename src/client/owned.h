#pragma once
// Owners of what the C libraries hand out: OpenSSL objects and file descriptors, released
// however the code that holds them ends.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace zembrova {

namespace detail {
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* object) const { Free(object); }
};
// BIO_free returns an int, which a deleter has no use for.
inline void free_bio(BIO* bio) { BIO_free(bio); }
}  // namespace detail

using UniqueBio = std::unique_ptr<BIO, detail::Freer<BIO, detail::free_bio>>;
using UniqueX509 = std::unique_ptr<X509, detail::Freer<X509, X509_free>>;
using UniqueKey = std::unique_ptr<EVP_PKEY, detail::Freer<EVP_PKEY, EVP_PKEY_free>>;
using UniqueSslContext = std::unique_ptr<SSL_CTX, detail::Freer<SSL_CTX, SSL_CTX_free>>;
using UniqueSsl = std::unique_ptr<SSL, detail::Freer<SSL, SSL_free>>;

// A file descriptor, closed when its owner ends unless it was released; -1 owns nothing.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace zembrova
