/*
 * Converts text, integers and binary floats to decimal digits with a scale, and writes such
 * numbers out in plain notation. Floats are first printed as text, so they pass through the same
 * parser and the same length check as text input. The check works from the digit count and scale
 * alone, before any zeros are written, so an accepted text cannot expand without bound.
 */
#include "value/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zembrova::value {
namespace {

// Exponents beyond this magnitude cannot give an acceptable length; clamping keeps the scale
// arithmetic free of overflow.
constexpr std::int64_t kExponentClamp = 1'000'000'000'000'000;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Characters of the plain notation without the sign.
std::uint64_t plain_length(std::size_t digit_count, std::int64_t scale) {
  // Digits 12 with scale -3 count 2 + 3 = 5, the length of 12000.
  if (scale <= 0) return digit_count + static_cast<std::uint64_t>(-scale);
  const std::uint64_t fraction = static_cast<std::uint64_t>(scale);
  // A value below one still needs a zero before the point: digits 5 with scale 3 count max(1, 4) +
  // 1 = 5, the length of 0.005.
  return std::max<std::uint64_t>(digit_count, fraction + 1) + 1;
}

Result<BigDecimalValue> invalid(std::string_view text, const char* why) {
  std::string shown(text.substr(0, 64));
  if (text.size() > 64) shown += "...";
  return fail(ErrorKind::InvalidValue, "invalid decimal \"" + shown + "\": " + why);
}

template <typename Float>
Result<BigDecimalValue> from_binary_float(Float value) {
  if (!std::isfinite(value)) {
    return fail(ErrorKind::InvalidValue, "a decimal cannot be NaN or infinite");
  }
  char buffer[64];
  // Without a precision argument to_chars writes the shortest text that reads back to the same
  // Float, which fits well within the buffer.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return BigDecimalValue::parse(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

}  // namespace

Result<BigDecimalValue> BigDecimalValue::parse(std::string_view text) {
  std::size_t i = 0;
  BigDecimalValue result;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string digits;
  while (i < text.size() && is_digit(text[i])) {
    digits += text[i++];
  }
  std::int64_t fraction_digits = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      digits += text[i++];
      ++fraction_digits;
    }
  }
  if (digits.empty()) return invalid(text, "no digits");
  std::int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    if (i == text.size() || !is_digit(text[i])) return invalid(text, "no digits in the exponent");
    while (i < text.size() && is_digit(text[i])) {
      // Clamping at each step keeps the next multiplication by ten near 10^16, far inside the
      // int64 range, however many exponent digits follow.
      exponent = std::min(exponent * 10 + (text[i++] - '0'), kExponentClamp);
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return invalid(text, "unexpected character");

  // A text of zeros alone, such as -0.00, becomes the single digit 0 without a sign, but keeps its
  // scale of 2 and prints as 0.00.
  const std::size_t first = digits.find_first_not_of('0');
  result.digits = first == std::string::npos ? "0" : digits.substr(first);
  result.negative = negative && first != std::string::npos;
  // For 1.50e1 there are two fraction digits and exponent 1, so digits 150 get scale 1, which is
  // 15.0.
  result.scale = fraction_digits - exponent;
  const std::uint64_t sign_length = result.negative ? 1 : 0;
  if (plain_length(result.digits.size(), result.scale) + sign_length > kMaxDecimalPlainLength) {
    return invalid(text, "its plain notation would exceed 1000000 characters");
  }
  return result;
}

BigDecimalValue BigDecimalValue::from_integer(std::int64_t value) {
  // The negation is done unsigned because the magnitude of the smallest int64, 2^63, does not fit
  // the signed type.
  BigDecimalValue result = from_unsigned(value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                                   : static_cast<std::uint64_t>(value));
  result.negative = value < 0;
  return result;
}

BigDecimalValue BigDecimalValue::from_unsigned(std::uint64_t value) {
  BigDecimalValue result;
  result.digits = std::to_string(value);
  return result;
}

Result<BigDecimalValue> BigDecimalValue::from_float(float value) {
  return from_binary_float(value);
}

Result<BigDecimalValue> BigDecimalValue::from_double(double value) {
  return from_binary_float(value);
}

std::string BigDecimalValue::plain_text() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(plain_length(digits.size(), scale)) + 1);
  if (negative) out += '-';
  if (scale <= 0) {
    out += digits;
    out.append(static_cast<std::size_t>(-scale), '0');
    return out;
  }
  const std::size_t fraction = static_cast<std::size_t>(scale);
  if (digits.size() > fraction) {
    out.append(digits, 0, digits.size() - fraction);
    out += '.';
    out.append(digits, digits.size() - fraction);
  } else {
    out += "0.";
    out.append(fraction - digits.size(), '0');
    out += digits;
  }
  return out;
}

}  // namespace zembrova::value
