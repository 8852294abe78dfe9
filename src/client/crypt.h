#pragma once
// The password cipher used at login.

#include <string>
#include <string_view>

namespace zembrova {

class Crypt {
 public:
  // With an empty key, returns the password unchanged. Otherwise encrypts the password's bytes with
  // AES-256-CBC (key = SHA-256 of the key's bytes, IV = 16 zero bytes, PKCS#7 padding, so the
  // ciphertext is always 1..16 bytes longer than the password) and returns the ciphertext in
  // standard Base64 with "=" padding and no line breaks. Deterministic; never fails.
  static std::string encrypt(std::string password, std::string_view key);
};

}  // namespace zembrova
