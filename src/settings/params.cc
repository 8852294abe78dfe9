/*
 * Checks a statement parameter and stores it with its origin in a ParamMap, and renders such a map
 * as text, one line per parameter.
 */
#include "settings/params.h"

#include <fmt/format.h>

#include "text/unicode.h"

namespace zembrova {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The empty test must come first, since front() on an empty view is undefined.
bool is_param_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxParamNameChars || is_ascii_digit(name.front())) {
    return false;
  }
  for (const char c : name) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '_') return false;
  }
  return true;
}

}  // namespace

tl::expected<void, std::string> set_param(ParamMap& params, std::string_view name,
                                          std::string value, Origin origin) {
  // Checked first, so the later messages can print the name unquoted.
  if (!is_param_name(name)) {
    return tl::unexpected(fmt::format(
        "invalid parameter name {} (1 to {} letters, digits and _, not starting with a digit)",
        text::debug_quote(name), kMaxParamNameChars));
  }
  // Exactly 1048576 bytes still pass. The message spells out the limit, so it must change along
  // with kMaxParamValueBytes.
  if (value.size() > kMaxParamValueBytes) {
    return tl::unexpected(
        fmt::format("parameter {}: the value is longer than 1 MiB ({} bytes)", name, value.size()));
  }
  // Requests carry their texts as protobuf strings, which must be UTF-8.
  if (!text::is_utf8(value)) {
    return tl::unexpected(fmt::format("parameter {}: the value is not UTF-8", name));
  }
  const auto found = params.find(name);
  // Only a new name counts against the limit: with 1000 set, replacing one still works.
  if (found == params.end() && params.size() >= kMaxParams) {
    return tl::unexpected(
        fmt::format("parameter {}: more than {} parameters would be set", name, kMaxParams));
  }
  // Every refusal is behind this point, so the moves and the map change happen only for an
  // accepted parameter.
  Param param{.value = std::move(value), .origin = std::move(origin)};
  if (found != params.end()) {
    found->second = std::move(param);
  } else {
    params.emplace(std::string(name), std::move(param));
  }
  return {};
}

std::string param_listing(const ParamMap& params) {
  if (params.empty()) return "no parameters are set\n";
  std::string listing;
  for (const auto& [name, param] : params) {
    listing += name + " = ";
    // Quoting escapes line breaks, which keeps each parameter on one line.
    text::append_debug_quote(listing, param.value);
    listing += "  (" + param.origin.describe() + ")\n";
  }
  return listing;
}

}  // namespace zembrova
