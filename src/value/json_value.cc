#include "value/json_value.h"

namespace zembrova::value {
namespace {

// The deepest nesting of arrays and objects in the text, outside strings. Cheap enough to run
// before the parser, which would otherwise build documents that cannot be printed safely.
int nesting_depth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

Result<JsonValue> JsonValue::parse(std::string_view text) {
  if (nesting_depth(text) > kMaxJsonDepth) {
    return fail(ErrorKind::InvalidJSON,
                "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  try {
    return JsonValue{nlohmann::ordered_json::parse(text.begin(), text.end())};
  } catch (const nlohmann::json::exception& e) {
    return fail(ErrorKind::InvalidJSON, e.what());
  }
}

std::string JsonValue::compact_text() const {
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace zembrova::value
