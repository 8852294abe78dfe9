#pragma once
// Text forms of floating-point values.

#include <string>

namespace zembrova::text {

// Shortest round-trip digits at the value's own precision, plain positional notation, no
// exponent; whole numbers without a point; "NaN", "inf", "-inf", "-0".
//   float_text(0.1f) == "0.1"; float_text(1e20) == "100000000000000000000"
std::string float_text(float value);
std::string float_text(double value);
// float_text appended to out, without a string of its own.
void append_float_text(std::string& out, float value);
void append_float_text(std::string& out, double value);

// As float_text, but whole numbers get ".0", and non-zero magnitudes below 1e-4 or at least
// 1e16 use exponent form: structured_float_text(1e16) == "1e16", (1.5e-5) == "1.5e-5".
std::string structured_float_text(float value);
std::string structured_float_text(double value);
// structured_float_text appended to out.
void append_structured_float_text(std::string& out, float value);
void append_structured_float_text(std::string& out, double value);

}  // namespace zembrova::text
