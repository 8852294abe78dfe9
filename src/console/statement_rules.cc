/*
 * Decides from the text alone when typed input is complete, where a statement goes and how it is
 * cut for the server. Quotes and comments are not recognised, so a semicolon or keyword inside a
 * string literal counts as well. The views handed back by completed_statement and split_pieces
 * point into the caller's text, which must outlive them.
 */
#include "console/statement_rules.h"

#include <unicode/utf8.h>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

// Whether `text` contains `first`, one or more white space code points, then `second`.
bool contains_separated(std::string_view text, std::string_view first, std::string_view second) {
  // A failed match moves on to the next occurrence: in "CREATE TAG; CREATE PROC" only the second
  // CREATE is followed by PROC.
  for (std::size_t at = text.find(first); at != std::string_view::npos;
       at = text.find(first, at + 1)) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto length = static_cast<std::int32_t>(text.size());
    auto next = static_cast<std::int32_t>(at + first.size());
    std::int32_t after_space = next;
    while (next < length) {
      UChar32 cp;
      // U8_NEXT moves `next` past the code point even when it is not white space, and gives a
      // negative value for malformed bytes; after_space therefore trails behind, marking the end
      // of the white space run.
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

}  // namespace

std::optional<std::string_view> completed_statement(std::string_view buffer) {
  std::string_view trimmed = text::trim(buffer);
  if ((!trimmed.empty() && trimmed.back() == ';') || trimmed == "quit") return trimmed;
  return std::nullopt;
}

StatementKind classify_statement(std::string_view upper) {
  // Tested first, so a definition whose body contains CALL PROC is still stored rather than run.
  if (contains_separated(upper, "CREATE", "PROC")) return StatementKind::kProcDefinition;
  if (contains_separated(upper, "CALL", "PROC")) return StatementKind::kProcCall;
  return StatementKind::kServer;
}

std::vector<std::string_view> split_pieces(std::string_view statement) {
  constexpr std::string_view kSeparator = ";\n";
  std::vector<std::string_view> pieces;
  // "A;\nB;" gives "A" and "B;", while "A; B;" on one line stays a single piece.
  for (std::size_t end; (end = statement.find(kSeparator)) != std::string_view::npos;) {
    pieces.push_back(statement.substr(0, end));
    statement.remove_prefix(end + kSeparator.size());
  }
  pieces.push_back(statement);
  return pieces;
}

}  // namespace zembrova::console
