#pragma once
// BigDecimalValue: an arbitrary-precision decimal number, kept as its decimal digits and a scale.

#include <cstdint>
#include <string>
#include <string_view>

#include "error/error_code.h"

namespace zembrova::value {

// Decimals whose plain notation would be longer than this many characters are refused: an
// exponent such as 1e999999999999 would otherwise ask for a terabyte of zeros.
inline constexpr std::size_t kMaxDecimalPlainLength = 1'000'000;

struct BigDecimalValue {
  bool negative = false;     // never set for zero
  std::string digits = "0";  // the unscaled magnitude: decimal digits without leading zeros
  std::int64_t scale = 0;    // the value is digits * 10^-scale

  // Reads "[+-]digits[.fraction][(e|E)[+-]exponent]" (digits on at least one side of the point).
  // Fails with InvalidValue on any other text and on a result longer than
  // kMaxDecimalPlainLength in plain notation.
  static Result<BigDecimalValue> parse(std::string_view text);
  static BigDecimalValue from_integer(std::int64_t value);
  static BigDecimalValue from_unsigned(std::uint64_t value);
  // The shortest decimal that reads back to the same float or double; NaN and infinities fail
  // with InvalidValue.
  static Result<BigDecimalValue> from_float(float value);
  static Result<BigDecimalValue> from_double(double value);

  // Plain notation, never an exponent: digits 150 scale 2 give "1.50", digits 5 scale 3
  // "0.005", digits 12 scale -3 "12000", a negative value starts with "-".
  std::string plain_text() const;

  friend bool operator==(const BigDecimalValue&, const BigDecimalValue&) = default;
};

}  // namespace zembrova::value
