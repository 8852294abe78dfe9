#include "client/crypt.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <array>
#include <memory>
#include <vector>

#include "text/base64.h"

namespace zembrova {
namespace {

constexpr std::size_t kBlockSize = 16;

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

std::vector<unsigned char> aes256_cbc_zero_iv(std::string_view plain,
                                              const std::array<unsigned char, 32>& key) {
  const std::array<unsigned char, kBlockSize> iv{};
  // PKCS#7 always adds padding: a whole block when the length is already a multiple of 16.
  std::vector<unsigned char> cipher(plain.size() / kBlockSize * kBlockSize + kBlockSize);
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
  int written = 0;
  int final_written = 0;
  // These calls fail only on allocation failure or misuse, neither of which can be handled here.
  EVP_EncryptInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data());
  EVP_EncryptUpdate(context.get(), cipher.data(), &written,
                    reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(context.get(), cipher.data() + written, &final_written);
  cipher.resize(static_cast<std::size_t>(written + final_written));
  return cipher;
}

}  // namespace

std::string Crypt::encrypt(std::string password, std::string_view key) {
  if (key.empty()) return password;
  std::array<unsigned char, 32> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest.data());
  const std::vector<unsigned char> cipher = aes256_cbc_zero_iv(password, digest);
  return text::base64(
      std::string_view(reinterpret_cast<const char*>(cipher.data()), cipher.size()));
}

}  // namespace zembrova
