/*
 * Converts byte strings to and from the text forms used in scenarios and request records. Decoding
 * pairs up hexadecimal digits as it scans and can fail; the two encoders accept any bytes and size
 * their output beforehand.
 */
#include "byte_text.h"

#include <cctype>

namespace zembrova::standin {
namespace {

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

tl::expected<std::string, std::string> from_hex(std::string_view text) {
  std::string bytes;
  // Holds the first digit of a pair, or -1 between pairs. For "4 a" it becomes 4, survives the
  // space, and the "a" completes the byte 4 * 16 + 10 = 74.
  int high = -1;
  for (char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) continue;
    int value = digit_value(c);
    if (value < 0) return tl::unexpected("invalid hex digit '" + std::string(1, c) + "'");
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<char>(high * 16 + value));
      high = -1;
    }
  }
  if (high >= 0) return tl::unexpected(std::string("odd number of hex digits"));
  return bytes;
}

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  // The unsigned loop variable keeps bytes from 0x80 up from becoming negative table indexes.
  for (unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 15]);
  }
  return text;
}

std::string to_base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::size_t left = bytes.size() - i;
    // Three bytes fill 24 bits, read as four 6-bit indexes. The single byte "M" (77) gives indexes
    // 19 and 16, hence "TQ==".
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    text.push_back(kAlphabet[(group >> 18) & 63]);
    text.push_back(kAlphabet[(group >> 12) & 63]);
    text.push_back(left > 1 ? kAlphabet[(group >> 6) & 63] : '=');
    text.push_back(left > 2 ? kAlphabet[group & 63] : '=');
  }
  return text;
}

}  // namespace zembrova::standin
