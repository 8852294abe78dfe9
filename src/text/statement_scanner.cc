#include "text/statement_scanner.h"

#include "text/unicode.h"

namespace zembrova::text {
namespace {

constexpr std::string_view kOpeners = "'\"`/";

// The region that opens at `at`, when one does (a quote, a backtick, "//" or "/*" is there).
std::optional<Region> opened_region(std::string_view text, std::size_t at) {
  const std::size_t size = text.size();
  const char opener = text[at];
  if (kOpeners.find(opener) == std::string_view::npos) return std::nullopt;
  if (opener == '/') {
    if (at + 1 >= size) return std::nullopt;
    if (text[at + 1] == '/') {
      const std::size_t line_end = text.find('\n', at + 2);
      return Region{RegionKind::kComment, at, line_end == std::string_view::npos ? size : line_end};
    }
    if (text[at + 1] != '*') return std::nullopt;
    const std::size_t close = text.find("*/", at + 2);
    if (close == std::string_view::npos) return Region{RegionKind::kComment, at, size, false};
    return Region{RegionKind::kComment, at, close + 2};
  }
  // A quoted region. Inside a name only the doubled backtick is special; inside a string the
  // backslash escapes whatever follows it, the quote included.
  const bool name = opener == '`';
  const char stops[] = {opener, name ? opener : '\\'};
  const Region open{name ? RegionKind::kName : RegionKind::kString, at, size, false};
  for (std::size_t i = at + 1;; i += 2) {
    i = text.find_first_of(std::string_view(stops, 2), i);
    if (i == std::string_view::npos || i + 1 >= size) {
      // The text ends inside, or right after a backslash or a closing quote.
      if (i != std::string_view::npos && text[i] == opener) return Region{open.kind, at, size};
      return open;
    }
    // A backslash and what it escapes, or a doubled quote, are skipped as a pair.
    if (text[i] == opener && text[i + 1] != opener) return Region{open.kind, at, i + 1};
  }
}

}  // namespace

std::optional<Region> RegionScanner::next() {
  const std::size_t size = text_.size();
  if (at_ >= size) return std::nullopt;
  const std::size_t begin = at_;
  std::optional<Region> region = opened_region(text_, begin);
  if (!region) {
    // Plain text up to the next region that opens.
    std::size_t end = begin;
    do {
      end = text_.find_first_of(kOpeners, end + 1);
    } while (end != std::string_view::npos && !opened_region(text_, end));
    region = Region{RegionKind::kPlain, begin, end == std::string_view::npos ? size : end};
  }
  at_ = region->end;
  return region;
}

std::vector<std::string_view> split_plain(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t piece_begin = 0;
  RegionScanner scanner(text);
  while (const std::optional<Region> region = scanner.next()) {
    if (region->kind != RegionKind::kPlain) continue;
    const std::string_view plain = text.substr(region->begin, region->end - region->begin);
    for (std::size_t at = plain.find(separator); at != std::string_view::npos;
         at = plain.find(separator, at + separator.size())) {
      pieces.push_back(text.substr(piece_begin, region->begin + at - piece_begin));
      piece_begin = region->begin + at + separator.size();
    }
  }
  pieces.push_back(text.substr(piece_begin));
  return pieces;
}

std::vector<std::string_view> script_statements(std::string_view text) {
  std::vector<std::string_view> statements;
  for (std::string_view piece : split_plain(text, ";")) {
    const std::string_view statement = trim(piece);
    if (!statement.empty()) statements.push_back(statement);
  }
  return statements;
}

}  // namespace zembrova::text
