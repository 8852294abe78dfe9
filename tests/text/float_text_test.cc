/*
 * Checks the plain and structured texts of floating-point numbers, first against exact expected
 * strings and then by parsing the texts of random bit patterns back. The table pins the choice of
 * notation and the special values, while the random test pins that no precision is lost.
 */
#include "text/float_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace zembrova::text {
namespace {

struct FloatCase {
  // A float literal widens to double exactly, so casting back for a single-precision case recovers
  // the same float.
  double value;
  bool single;  // render at single precision
  std::string plain;
  std::string structured;
};

// The structured form keeps a decimal point or an exponent on finite values, so 1.0 gives "1.0"
// where plain gives "1". The cases straddle its switches to an exponent: 9999999999999998.0 and
// 0.0001 are written out, 1e16 and 1.5e-5 are not.
TEST(FloatText, PlainAndStructuredForms) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<FloatCase> cases = {
      {1.0, true, "1", "1.0"},
      {0.1f, true, "0.1", "0.1"},
      {0.1, false, "0.1", "0.1"},
      {-2.5, false, "-2.5", "-2.5"},
      {1e20, false, "100000000000000000000", "1e20"},
      {1.5e-7, false, "0.00000015", "1.5e-7"},
      {1.5e-5, false, "0.000015", "1.5e-5"},
      {1e16, false, "10000000000000000", "1e16"},
      {9999999999999998.0, false, "9999999999999998", "9999999999999998.0"},
      {0.0001, false, "0.0001", "0.0001"},
      {0.0001f, true, "0.0001", "0.0001"},
      {-1.25e-300, false, "-0." + std::string(299, '0') + "125", "-1.25e-300"},
      {1e23, false, "100000000000000000000000", "1e23"},  // not its exact binary value
      {123456789.0, false, "123456789", "123456789.0"},
      {3.4028234663852886e38, true, "340282350000000000000000000000000000000", "3.4028235e38"},
      {0.0, false, "0", "0.0"},
      {-0.0, false, "-0", "-0.0"},
      {-0.0, true, "-0", "-0.0"},
      {std::nan(""), false, "NaN", "NaN"},
      {-std::nan(""), true, "NaN", "NaN"},
      {inf, false, "inf", "inf"},
      {-inf, true, "-inf", "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plain);
    if (c.single) {
      const auto value = static_cast<float>(c.value);
      EXPECT_EQ(float_text(value), c.plain);
      EXPECT_EQ(structured_float_text(value), c.structured);
    } else {
      EXPECT_EQ(float_text(c.value), c.plain);
      EXPECT_EQ(structured_float_text(c.value), c.structured);
    }
  }
}

TEST(FloatText, SinglePrecisionUsesItsOwnShortestDigits) {
  // The same value widened to double needs many more digits.
  EXPECT_EQ(float_text(0.3f), "0.3");
  EXPECT_EQ(float_text(static_cast<double>(0.3f)), "0.30000001192092896");
  EXPECT_EQ(structured_float_text(1.5e-7f), "1.5e-7");
}

// Both forms must read back to the same value at its own precision, whatever the bit pattern.
TEST(FloatText, RandomValuesReadBack) {
  // The fixed seed repeats the same values on each run, so a failure can be reproduced.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 5000; ++i) {
    const std::uint64_t bits = random();
    const auto d = std::bit_cast<double>(bits);
    // The low 32 bits of the same draw serve as the float pattern.
    const auto f = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    // NaN never compares equal to itself, so non-finite values are left to the table above.
    if (std::isfinite(d)) {
      for (const std::string& text : {float_text(d), structured_float_text(d)}) {
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
      }
      EXPECT_EQ(float_text(d).find('e'), std::string::npos);
    }
    if (std::isfinite(f)) {
      for (const std::string& text : {float_text(f), structured_float_text(f)}) {
        // Parsing must be at single precision: "0.3" read by strtod is not the double that 0.3f
        // widens to.
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
      }
    }
  }
  // Random draws are unlikely to hit the smallest subnormal, whose plain text has 323 zeros after
  // the point before its digit.
  EXPECT_EQ(std::strtod(float_text(std::numeric_limits<double>::denorm_min()).c_str(), nullptr),
            std::numeric_limits<double>::denorm_min());
}

}  // namespace
}  // namespace zembrova::text
