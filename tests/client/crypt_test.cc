#include "client/crypt.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrova {
namespace {

// Expected texts were produced independently with the OpenSSL command line:
//   printf %s PASSWORD | openssl enc -aes-256-cbc -iv 00000000000000000000000000000000
//     -K "$(printf %s KEY | sha256sum | cut -d' ' -f1)" -base64 -A
// (one command line).
TEST(CryptTest, EncryptsLikeReferenceTool) {
  struct Case {
    std::string password;
    std::string key;
    std::string expected;
  };
  const Case cases[] = {
      {"", "magic", "HrHVBbdVwkA4fapkYD7BOg=="},
      {"fifteen-bytes!!", "magic", "A8xp6gAbBVtPL02fp1lotg=="},
      {"sixteen-bytes!!!", "magic", "6xZLFUwIOmalEa/64Zvh4QEJs+wG6dtbh43tQrlPMGk="},
      {"p\u00e4ssw\u00f6rd", "magic", "u+HQtK2gqQhUXfDr+LhLXg=="},
      {"root", "\u043a\u043b\u044e\u0447", "ts4nBL3JTd2YpaA1mu7PZQ=="},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Crypt::encrypt(c.password, c.key), c.expected) << c.password;
  }
}

TEST(CryptTest, EmptyKeyKeepsPasswordByteForByte) {
  const std::string password = std::string("pa ss\0w\xff", 8);
  EXPECT_EQ(Crypt::encrypt(password, ""), password);
}

TEST(CryptTest, CipherLengthAlwaysAddsOneBlockOfPadding) {
  struct Case {
    std::size_t password_bytes;
    std::size_t base64_chars;
  };
  // 0..15 bytes -> 16 cipher bytes (24 chars); 16..31 -> 32 (44 chars); 48 -> 64 (88 chars).
  const Case cases[] = {{0, 24}, {1, 24}, {15, 24}, {16, 44}, {31, 44}, {32, 64}, {48, 88}};
  for (const Case& c : cases) {
    const std::string text = Crypt::encrypt(std::string(c.password_bytes, 'x'), "k");
    EXPECT_EQ(text.size(), c.base64_chars) << c.password_bytes;
    EXPECT_EQ(text.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace zembrova
