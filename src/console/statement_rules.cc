#include "console/statement_rules.h"

#include <unicode/utf8.h>

#include "text/statement_scanner.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

// Whether `text` contains `first`, one or more white space code points, then `second`.
bool contains_separated(std::string_view text, std::string_view first, std::string_view second) {
  for (std::size_t at = text.find(first); at != std::string_view::npos;
       at = text.find(first, at + 1)) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    auto next = static_cast<std::int32_t>(at + first.size());
    std::int32_t after_space = next;
    while (next < length) {
      UChar32 cp;
      U8_NEXT(bytes, next, length, cp);
      if (cp < 0 || !text::is_white_space(static_cast<char32_t>(cp))) break;
      after_space = next;
    }
    if (after_space > static_cast<std::int32_t>(at + first.size()) &&
        text.substr(static_cast<std::size_t>(after_space)).starts_with(second)) {
      return true;
    }
  }
  return false;
}

// Whether some plain-text region of `text` contains `first`, white space, then `second`.
bool plain_text_contains_separated(std::string_view text, std::string_view first,
                                   std::string_view second) {
  text::RegionScanner scanner(text);
  while (const std::optional<text::Region> region = scanner.next()) {
    if (region->kind == text::RegionKind::kPlain &&
        contains_separated(text.substr(region->begin, region->end - region->begin), first,
                           second)) {
      return true;
    }
  }
  return false;
}

// Whether the byte at `at` lies in plain text.
bool in_plain_text(std::string_view text, std::size_t at) {
  text::RegionScanner scanner(text);
  while (const std::optional<text::Region> region = scanner.next()) {
    if (at < region->end) return region->kind == text::RegionKind::kPlain;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> completed_statement(std::string_view buffer) {
  std::string_view trimmed = text::trim(buffer);
  if (trimmed == "quit") return trimmed;
  // The scan is left for the lines that end in ";".
  if (!trimmed.empty() && trimmed.back() == ';' && in_plain_text(trimmed, trimmed.size() - 1)) {
    return trimmed;
  }
  return std::nullopt;
}

StatementKind classify_statement(std::string_view upper) {
  if (plain_text_contains_separated(upper, "CREATE", "PROC")) {
    return StatementKind::kProcDefinition;
  }
  if (plain_text_contains_separated(upper, "CALL", "PROC")) return StatementKind::kProcCall;
  return StatementKind::kServer;
}

std::vector<std::string_view> split_pieces(std::string_view statement) {
  return text::split_plain(statement, ";\n");
}

}  // namespace zembrova::console
