#pragma once
// JsonValue: a parsed JSON document. Object members keep their order; integers in range are held
// as signed or unsigned 64-bit numbers, other numbers as doubles.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "error/error_code.h"

namespace zembrova::value {

// Deeper documents are refused when parsed: printing recurses once per level.
inline constexpr int kMaxJsonDepth = 1023;

struct JsonValue {
  nlohmann::ordered_json document;

  // Parses one JSON document. Fails with InvalidJSON on malformed text and on more than
  // kMaxJsonDepth nested arrays and objects.
  static Result<JsonValue> parse(std::string_view text);
  // Compact JSON: no whitespace between tokens, members in stored order.
  std::string compact_text() const;

  friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

}  // namespace zembrova::value
