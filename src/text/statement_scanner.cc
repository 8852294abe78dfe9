#include "text/statement_scanner.h"

#include <algorithm>

#include "text/unicode.h"

namespace zembrova::text {
namespace {

// The first byte at or after `from` that is `a` or `b`, or npos. A plain loop: the standard
// find_first_of looks each byte up in the set by a call of its own, several times slower.
std::size_t find_either(std::string_view text, std::size_t from, char a, char b) {
  for (std::size_t at = from; at < text.size(); ++at) {
    if (text[at] == a || text[at] == b) return at;
  }
  return std::string_view::npos;
}

// The first byte at or after `from` that may open a region: a quote, a backtick or "/".
std::size_t find_opener(std::string_view text, std::size_t from) {
  for (std::size_t at = from; at < text.size(); ++at) {
    switch (text[at]) {
      case '\'':
      case '"':
      case '`':
      case '/':
        return at;
      default:
        break;
    }
  }
  return std::string_view::npos;
}

// Whether a region other than plain text opens at `at`.
bool opens_at(std::string_view text, std::size_t at) {
  switch (text[at]) {
    case '\'':
    case '"':
    case '`':
      return true;
    case '/':
      return at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*');
    default:
      return false;
  }
}

// A region, and where its scan stopped: a scan of the same text with more bytes after it may go
// on from there, as the bytes before it give the same whatever follows. A region that is closed
// stops at its closing bytes, so that a scan going on from there finds it closed there again.
struct Scanned {
  Region region;
  std::size_t stop;
};

// Scans the region that begins at `begin`, from `from` on: 0 for a first scan, or where an
// earlier scan of it stopped.
Scanned scan_region(std::string_view text, std::size_t begin, std::size_t from) {
  const std::size_t size = text.size();
  const char opener = text[begin];
  if (!opens_at(text, begin)) {
    std::size_t end = std::max(from, begin + 1);
    while ((end = find_opener(text, end)) != std::string_view::npos && !opens_at(text, end)) {
      ++end;
    }
    if (end != std::string_view::npos) return {{RegionKind::kPlain, begin, end}, end};
    // A "/" at the end opens a comment if the next byte is "/" or "*".
    const bool slash_last = size - 1 > begin && text.back() == '/';
    return {{RegionKind::kPlain, begin, size}, slash_last ? size - 1 : size};
  }
  if (opener == '/') {
    if (text[begin + 1] == '/') {
      const std::size_t line_end = text.find('\n', std::max(from, begin + 2));
      if (line_end == std::string_view::npos) return {{RegionKind::kComment, begin, size}, size};
      return {{RegionKind::kComment, begin, line_end}, line_end};
    }
    const std::size_t close = text.find("*/", std::max(from, begin + 2));
    if (close == std::string_view::npos) {
      // A "*" at the end may close the comment with the next byte.
      return {{RegionKind::kComment, begin, size, false}, std::max(begin + 2, size - 1)};
    }
    return {{RegionKind::kComment, begin, close + 2}, close};
  }
  // A quoted region. Inside a name only the doubled backtick is special; inside a string the
  // backslash escapes whatever follows it, the quote included.
  const RegionKind kind = opener == '`' ? RegionKind::kName : RegionKind::kString;
  const char escape = kind == RegionKind::kName ? opener : '\\';
  for (std::size_t i = std::max(from, begin + 1);; i += 2) {
    i = find_either(text, i, opener, escape);
    if (i == std::string_view::npos) return {{kind, begin, size, false}, size};
    if (i + 1 >= size) {
      // The text ends right after a backslash, or with a quote that closes the region unless
      // the next byte doubles it.
      return {{kind, begin, size, text[i] == opener}, i};
    }
    // A backslash and what it escapes, or a doubled quote, are skipped as a pair.
    if (text[i] == opener && text[i + 1] != opener) return {{kind, begin, i + 1}, i};
  }
}

}  // namespace

std::optional<Region> RegionScanner::next() {
  if (at_ >= text_.size()) return std::nullopt;
  const Scanned scanned = scan_region(text_, at_, resume_from_);
  last_begin_ = at_;
  last_stop_ = scanned.stop;
  resume_from_ = 0;
  at_ = scanned.region.end;
  return scanned.region;
}

void RegionScanner::extend(std::string_view longer) {
  // Only the region that reached the end of the text can grow with more bytes after it.
  if (last_stop_ != 0 && at_ == text_.size()) {
    at_ = last_begin_;
    resume_from_ = last_stop_;
  }
  text_ = longer;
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
