#include "text/float_text.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace zembrova::text {
namespace {

// Returns the text for NaN and the infinities, or an empty view for finite values.
template <typename T>
std::string_view special_text(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return {};
}

// The shortest round-trip digits of a finite value, as to_chars' scientific form gives them:
// an optional "-", one digit, optionally "." and more digits, "e", a signed exponent.
template <typename T>
std::string shortest_scientific(T value) {
  char buffer[64];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  // 64 bytes fit every finite double in this form, so to_chars cannot fail here.
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// The parts of a scientific text: sign, the significant digits without the point, and the
// decimal exponent of the first digit.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

Digits split_scientific(std::string_view scientific) {
  Digits parts;
  if (scientific.front() == '-') {
    parts.negative = true;
    scientific.remove_prefix(1);
  }
  const std::size_t e = scientific.find('e');
  for (const char c : scientific.substr(0, e)) {
    if (c != '.') parts.digits.push_back(c);
  }
  std::string_view exponent = scientific.substr(e + 1);
  if (exponent.front() == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), parts.exponent);
  return parts;
}

// Positional notation of the digits. std::to_chars' own fixed form is not used because for
// large values it prints the exact binary value (3.4028235e38f as
// 340282346638528859811704183484516925440) instead of the shortest digits followed by zeros.
std::string positional(const Digits& parts) {
  std::string out = parts.negative ? "-" : "";
  const int whole = parts.exponent + 1;  // digits before the point
  const int count = static_cast<int>(parts.digits.size());
  if (whole <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-whole), '0');
    out += parts.digits;
  } else if (whole >= count) {
    out += parts.digits;
    out.append(static_cast<std::size_t>(whole - count), '0');
  } else {
    out.append(parts.digits, 0, static_cast<std::size_t>(whole));
    out.push_back('.');
    out.append(parts.digits, static_cast<std::size_t>(whole));
  }
  return out;
}

template <typename T>
std::string plain_text(T value) {
  if (auto special = special_text(value); !special.empty()) return std::string(special);
  return positional(split_scientific(shortest_scientific(value)));
}

// Exponent form: the digits with a point after the first, "e", the exponent without "+" or
// leading zeros ("1e16", "1.5e-5").
std::string exponent_form(const Digits& parts) {
  std::string out = parts.negative ? "-" : "";
  out.push_back(parts.digits.front());
  if (parts.digits.size() > 1) {
    out.push_back('.');
    out.append(parts.digits, 1);
  }
  out.push_back('e');
  out += std::to_string(parts.exponent);
  return out;
}

template <typename T>
std::string structured_text(T value) {
  if (auto special = special_text(value); !special.empty()) return std::string(special);
  const Digits parts = split_scientific(shortest_scientific(value));
  // The thresholds are compared at the value's own precision.
  const T magnitude = std::fabs(value);
  if (magnitude != 0 && (magnitude < T(1e-4) || magnitude >= T(1e16))) {
    return exponent_form(parts);
  }
  std::string text = positional(parts);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string float_text(float value) { return plain_text(value); }
std::string float_text(double value) { return plain_text(value); }
std::string structured_float_text(float value) { return structured_text(value); }
std::string structured_float_text(double value) { return structured_text(value); }

}  // namespace zembrova::text
