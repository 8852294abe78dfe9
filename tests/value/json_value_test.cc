// JSON documents' two texts: the compact text the table cells show (numbers as the document holds
// them) and the exact text, which writes every number as it arrived.

#include "value/json_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "value/value.h"

namespace zembrova::value {
namespace {

// append_exact_text adds to the string it is given, so starting from an empty one makes the result
// exactly the document's text.
std::string exact_text(const JsonValue& json) {
  std::string out;
  json.append_exact_text(out);
  return out;
}

// Parses each text once and compares both renderings of it. The number's form decides what the
// compact text loses: "-0" is read as an integer and shows as 0, while "-0.0" is a double and
// keeps its sign. "-1e-400" is too small for a double and becomes negative zero, so only the exact
// text still has its digits.
TEST(JsonValueTest, ExactTextKeepsEveryNumberAsItArrived) {
  struct Case {
    std::string text;
    std::string compact;
    std::string exact;
  };
  const std::vector<Case> cases = {
      // Beyond 64 bits, a double keeps 17 digits.
      {"12345678901234567890123", "1.2345678901234568e+22", "12345678901234567890123"},
      {"18446744073709551616", "1.8446744073709552e+19", "18446744073709551616"},
      {"-9223372036854775809", "-9.223372036854776e+18", "-9223372036854775809"},
      {"0.1000000000000000000000000000000001", "0.1", "0.1000000000000000000000000000000001"},
      {"-1e-400", "-0.0", "-1e-400"},
      {"-0", "0", "-0"},
      {"-0.0", "-0.0", "-0.0"},
      {"1.50", "1.5", "1.50"},
      {"1E2", "100.0", "1E2"},
      {"[1e+2,2E-3,-4e0,5.0E+01]", "[100.0,0.002,-4.0,50.0]", "[1e+2,2E-3,-4e0,5.0E+01]"},
      // What the document holds exactly already.
      {"[1,-5,0,18446744073709551615,-9223372036854775808,2.5]",
       "[1,-5,0,18446744073709551615,-9223372036854775808,2.5]",
       "[1,-5,0,18446744073709551615,-9223372036854775808,2.5]"},
      {"[1.50, 2, 3]", "[1.5,2,3]", "[1.50,2,3]"},
      {R"({"a": [1, {"b": -0, "c": [1.50]}], "d": 1E2, "e": true, "f": null})",
       R"({"a":[1,{"b":0,"c":[1.5]}],"d":100.0,"e":true,"f":null})",
       R"({"a":[1,{"b":-0,"c":[1.50]}],"d":1E2,"e":true,"f":null})"},
      // Digits inside strings are text, escaped as in the compact text.
      {R"(["1.50", 1.50, "-0e1\"2.0", "\u0041\/", 2.0])", R"(["1.50",1.5,"-0e1\"2.0","A/",2.0])",
       R"(["1.50",1.50,"-0e1\"2.0","A/",2.0])"},
      // A repeated key's value replaces the earlier one where it stands, with its numbers.
      {R"({"a": 1.10, "b": 2.20, "a": [3.30, 4.40], "c": 5.50})",
       R"({"a":[3.3,4.4],"b":2.2,"c":5.5})", R"({"a":[3.30,4.40],"b":2.20,"c":5.50})"},
      {R"({"a": [], "b": 1.10, "a": 2.20})", R"({"a":2.2,"b":1.1})", R"({"a":2.20,"b":1.10})"},
      {R"({"a": 1.10, "b": 2.20, "a": "x"})", R"({"a":"x","b":2.2})", R"({"a":"x","b":2.20})"},
      {R"({"a": 1, "a": 1.50e0, "a": -0})", R"({"a":0})", R"({"a":-0})"},
      {R"([{"a": {"x": 1.10, "x": 2.20, "y": 3.30}, "q": 0.50,
           "a": {"x": 4.40, "x": 5.50, "w": [1.0e0, {"v": 2e0, "v": 3e0}]}, "z": [7.70]}, 8.80])",
       R"([{"a":{"x":5.5,"w":[1.0,{"v":3.0}]},"q":0.5,"z":[7.7]},8.8])",
       R"([{"a":{"x":5.50,"w":[1.0e0,{"v":3e0}]},"q":0.50,"z":[7.70]},8.80])"},
  };
  for (const auto& c : cases) {
    // All cases fail on the same few lines, so the trace names the input at fault.
    SCOPED_TRACE(c.text);
    const auto parsed = JsonValue::parse(c.text);
    // Must be an ASSERT: the lines below dereference parsed, which holds no value after a failed
    // parse.
    ASSERT_TRUE(parsed.has_value()) << parsed.error().carried();
    EXPECT_EQ(parsed->compact_text(), c.compact);
    EXPECT_EQ(exact_text(*parsed), c.exact);
    // A copy, as a value of a result row, keeps the texts.
    const Value cell = Value::make<ValueKind::Json>(*parsed);
    // Copies the whole Value, so the numbers' texts must survive both the wrapping in a cell and
    // the cell's own copy.
    const Value copy = cell;
    EXPECT_EQ(exact_text(copy.get<ValueKind::Json>()), c.exact);
  }
}

// Compares the whole message, column included. Only overflow is refused: 1e400 is an error here,
// whereas the tiny -1e-400 above parses.
TEST(JsonValueTest, RefusedDocumentsKeepTheParsersError) {
  // Columns count from 1: in {"a":} the unexpected brace is the sixth character.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"1e400", "[json.exception.out_of_range.406] number overflow parsing '1e400'"},
      {"[1.5, -1E+400]", "[json.exception.out_of_range.406] number overflow parsing '-1E+400'"},
      {R"({"a":})",
       "[json.exception.parse_error.101] parse error at line 1, column 6: syntax error while "
       "parsing value - unexpected '}'; expected '[', '{', or a literal"},
      {"[1.50] 2",
       "[json.exception.parse_error.101] parse error at line 1, column 8: syntax error while "
       "parsing value - unexpected number literal; expected end of input"},
      {"01",
       "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error "
       "while parsing value - unexpected number literal; expected end of input"},
  };
  for (const auto& [text, error] : cases) {
    const auto parsed = JsonValue::parse(text);
    // Stops here on an accepted document, because error() may only be read when there is no value.
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error().kind(), ErrorKind::InvalidJSON) << text;
    EXPECT_EQ(parsed.error().carried(), error) << text;
  }
}

TEST(JsonValueTest, EqualWhenBothTextsAreEqual) {
  EXPECT_EQ(*JsonValue::parse(" [1, 2.50, {\"a\": -0}] "),
            *JsonValue::parse("[1,2.50,{\"a\":-0}]"));
  // The replaced 1.5 leaves no trace in either text, so the two documents are equal.
  EXPECT_EQ(*JsonValue::parse(R"({"a": 1.5, "a": 2})"), *JsonValue::parse(R"({"a": 2})"));
  // Same document, other numbers' texts.
  EXPECT_NE(*JsonValue::parse("[2.50]"), *JsonValue::parse("[2.5]"));
  // Both compact texts are "0"; only the exact texts tell these two apart.
  EXPECT_NE(*JsonValue::parse("-0"), *JsonValue::parse("0"));
  EXPECT_NE(*JsonValue::parse("[1, 2]"), *JsonValue::parse("[1, 3]"));
}

}  // namespace
}  // namespace zembrova::value
