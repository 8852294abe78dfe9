#include "text/base64.h"

#include <openssl/evp.h>

namespace zembrova::text {

std::string base64(std::string_view bytes) {
  // EVP_EncodeBlock writes standard Base64 with "=" padding, no line breaks, and a final NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace zembrova::text
