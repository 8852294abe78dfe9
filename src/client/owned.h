#pragma once
// Owners of the OpenSSL objects, released however the code that holds them ends.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>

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

}  // namespace zembrova
