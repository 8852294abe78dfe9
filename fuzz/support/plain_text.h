#pragma once
// What the fuzz targets of statement text share: the plain text of a text, as the statement
// scanner finds it, to check rules that hold only there.

#include <cstddef>
#include <string>
#include <string_view>

#include "text/statement_scanner.h"

namespace zembrova::fuzz {

// The text with each string, name and comment replaced by one byte 0x01, which neither is white
// space nor belongs to a word: what is found in it was found in plain text.
inline std::string plain_only(std::string_view text) {
  std::string plain;
  text::RegionScanner scanner(text);
  while (const std::optional<text::Region> region = scanner.next()) {
    if (region->kind == text::RegionKind::kPlain) {
      plain += text.substr(region->begin, region->end - region->begin);
    } else {
      plain += '\x01';
    }
  }
  return plain;
}

// Whether the byte at `at` lies in plain text.
inline bool in_plain(std::string_view text, std::size_t at) {
  text::RegionScanner scanner(text);
  while (const std::optional<text::Region> region = scanner.next()) {
    if (at < region->end) return region->kind == text::RegionKind::kPlain;
  }
  return false;
}

// How often `part` occurs in `text`, not overlapping.
inline std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + part.size())) {
    ++count;
  }
  return count;
}

}  // namespace zembrova::fuzz
