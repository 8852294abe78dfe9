// Decimals: the text form of a BigDecimal value, and the decimals made from the floats and
// doubles of a result. The plain text must read back to the same number and stay in bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "support/finding.h"
#include "value/decimal.h"

namespace {

using zembrova::fuzz::expect;
using zembrova::value::BigDecimalValue;

// "[-]digits[.digits]" within the length bound, without superfluous leading zeros, except that
// zero with a negative scale stands as "0" followed by that many zeros.
bool is_plain(const std::string& text) {
  if (text.empty() || text.size() > zembrova::value::kMaxDecimalPlainLength) return false;
  const std::size_t sign = text[0] == '-' ? 1 : 0;
  const std::size_t point = text.find('.');
  const std::string whole = text.substr(sign, point == std::string::npos ? point : point - sign);
  const std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  const auto digits_only = [](const std::string& s) {
    return s.find_first_not_of("0123456789") == std::string::npos;
  };
  if (whole.empty() || !digits_only(whole) || !digits_only(fraction)) return false;
  if (point != std::string::npos && fraction.empty()) return false;
  const bool zero = text.find_first_of("123456789") == std::string::npos;
  if (whole.size() > 1 && whole[0] == '0' && !(zero && fraction.empty())) return false;
  return !(sign == 1 && zero);
}

// The decimal of the float in the first bytes, when finite, reads back to the same float.
template <typename Float>
void reads_back(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(Float)) return;
  Float value;
  std::memcpy(&value, data, sizeof value);
  const auto decimal = std::is_same_v<Float, float> ? BigDecimalValue::from_float(value)
                                                    : BigDecimalValue::from_double(value);
  if (!decimal) return;
  const std::string plain = decimal->plain_text();
  const Float back = std::is_same_v<Float, float> ? std::strtof(plain.c_str(), nullptr)
                                                  : std::strtod(plain.c_str(), nullptr);
  expect(is_plain(plain) && back == value,
         "a float's decimal does not read back to it: " + plain.substr(0, 200));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto parsed = BigDecimalValue::parse(text)) {
    const std::string plain = parsed->plain_text();
    expect(is_plain(plain), "not a plain decimal: " + plain.substr(0, 200));
    auto again = BigDecimalValue::parse(plain);
    expect(again.has_value(), "the plain text does not parse: " + plain.substr(0, 200));
    // Zero with a negative scale ("0000") reads back as plain zero.
    expect(again->plain_text() == plain || (again->digits == "0" && parsed->digits == "0"),
           "the plain text reads back as another number");
  }
  reads_back<double>(data, size);
  reads_back<float>(data, size);
  return 0;
}
