#include "text/float_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace zembrova::text {
namespace {

// Returns the text for NaN and the infinities, or an empty view for finite values.
template <typename T>
std::string_view special_text(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return {};
}

// The shortest round-trip digits of a finite value: sign, the significant digits without a
// point, and the decimal exponent of the first digit.
struct Digits {
  bool negative = false;
  char digits[24];  // at most 17 for a double, 9 for a float
  int count = 0;
  int exponent = 0;
};

// fmt's shortest-digit search (the one behind its "{}" format) gives the digits as one integer
// and a power of ten, the same digits as std::to_chars but without a text to take apart again.
template <typename T>
Digits shortest_digits(T value) {
  Digits parts;
  parts.negative = std::signbit(value);
  if (value == 0) {
    parts.digits[0] = '0';
    parts.count = 1;
    return parts;
  }
  const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
  const auto [end, ec] =
      std::to_chars(parts.digits, parts.digits + sizeof parts.digits, decimal.significand);
  parts.count = static_cast<int>(end - parts.digits);
  parts.exponent = decimal.exponent + parts.count - 1;
  return parts;
}

// The longest text of a finite double: sign, "0.", 323 zeros and 17 digits, or 309 digits.
constexpr std::size_t kMaxText = 352;

// Positional notation of the digits, written at `at`; returns the end. std::to_chars' own fixed
// form is not used because for large values it prints the exact binary value (3.4028235e38f as
// 340282346638528859811704183484516925440) instead of the shortest digits followed by zeros.
char* put_positional(char* at, const Digits& parts) {
  if (parts.negative) *at++ = '-';
  const int whole = parts.exponent + 1;  // digits before the point
  const auto count = static_cast<std::size_t>(parts.count);
  if (whole <= 0) {
    *at++ = '0';
    *at++ = '.';
    at = std::fill_n(at, -whole, '0');
    return std::copy_n(parts.digits, count, at);
  }
  const auto before = static_cast<std::size_t>(whole);
  if (before >= count) {
    at = std::copy_n(parts.digits, count, at);
    return std::fill_n(at, before - count, '0');
  }
  at = std::copy_n(parts.digits, before, at);
  *at++ = '.';
  return std::copy_n(parts.digits + before, count - before, at);
}

// Appends [begin, end) by length: the iterator form of append builds a temporary string first.
void append_range(std::string& out, const char* begin, const char* end) {
  out.append(begin, static_cast<std::size_t>(end - begin));
}

template <typename T>
void append_plain(std::string& out, T value) {
  if (auto special = special_text(value); !special.empty()) {
    out.append(special);
    return;
  }
  char text[kMaxText];
  append_range(out, text, put_positional(text, shortest_digits(value)));
}

// Exponent form: the digits with a point after the first, "e", the exponent without "+" or
// leading zeros ("1e16", "1.5e-5").
char* put_exponent_form(char* at, const Digits& parts) {
  if (parts.negative) *at++ = '-';
  *at++ = parts.digits[0];
  if (parts.count > 1) {
    *at++ = '.';
    at = std::copy_n(parts.digits + 1, parts.count - 1, at);
  }
  *at++ = 'e';
  return std::to_chars(at, at + 8, parts.exponent).ptr;
}

template <typename T>
void append_structured(std::string& out, T value) {
  if (auto special = special_text(value); !special.empty()) {
    out.append(special);
    return;
  }
  const Digits parts = shortest_digits(value);
  char text[kMaxText];
  // The thresholds are compared at the value's own precision.
  const T magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < T(1e-4) || magnitude >= T(1e16))) {
    append_range(out, text, put_exponent_form(text, parts));
    return;
  }
  char* end = put_positional(text, parts);
  if (std::find(text, end, '.') == end) end = std::copy_n(".0", 2, end);
  append_range(out, text, end);
}

template <typename T>
std::string into_string(void (*append)(std::string&, T), T value) {
  std::string text;
  append(text, value);
  return text;
}

}  // namespace

void append_float_text(std::string& out, float value) { append_plain(out, value); }
void append_float_text(std::string& out, double value) { append_plain(out, value); }
void append_structured_float_text(std::string& out, float value) { append_structured(out, value); }
void append_structured_float_text(std::string& out, double value) { append_structured(out, value); }

std::string float_text(float value) { return into_string(append_plain<float>, value); }
std::string float_text(double value) { return into_string(append_plain<double>, value); }
std::string structured_float_text(float value) {
  return into_string(append_structured<float>, value);
}
std::string structured_float_text(double value) {
  return into_string(append_structured<double>, value);
}

}  // namespace zembrova::text
