#pragma once
// JsonValue: a parsed JSON document. Object members keep their order; integers in range are held
// as signed or unsigned 64-bit numbers, other numbers as doubles. Beside the document the value
// keeps the text each number arrived with, for the form that must show the document unchanged.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "error/error_code.h"

namespace zembrova::value {

// Deeper documents are refused when parsed: printing recurses once per level.
inline constexpr int kMaxJsonDepth = 1023;

struct JsonValue {
  // Not to be changed once parsed: the number texts follow its numbers one by one.
  nlohmann::ordered_json document;

  // Parses one JSON document. Fails with InvalidJSON on malformed text, on a number beyond a
  // double's range and on more than kMaxJsonDepth nested arrays and objects. Of repeated keys in
  // an object the last value wins, at the first key's place.
  static Result<JsonValue> parse(std::string_view text);
  // Compact JSON: no whitespace between tokens, members in stored order, numbers as the document
  // holds them (a double with its shortest round-trip digits: 1.50 as 1.5).
  std::string compact_text() const;
  // Appends the compact text with every number written as it arrived in the parsed text ("1.50",
  // "1E2", "-0", "12345678901234567890123"), all else as compact_text() writes it.
  void append_exact_text(std::string& out) const;

  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  // The arrived texts of the document's numbers, in the order compact_text() writes them, each
  // one followed by ','. An empty text stands for a number whose compact text is already the one
  // it arrived with (an integer in range), and the empty texts at the end are left out: a
  // document whose numbers are all such keeps nothing here.
  std::string number_texts_;
};

}  // namespace zembrova::value
