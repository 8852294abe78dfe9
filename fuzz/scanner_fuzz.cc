// The statement scanner: its regions cover the text without gaps, each has the form of its kind,
// a scan resumed at a region or extended over more text gives the same regions, and the splits at
// ";" in plain text put the text back together and never cut inside a string, name or comment.
#include <cstdint>
#include <string>
#include <vector>

#include "support/finding.h"
#include "support/plain_text.h"
#include "text/statement_scanner.h"
#include "text/unicode.h"

namespace {

using namespace zembrova;
using fuzz::expect;
using text::Region;
using text::RegionKind;

std::vector<Region> regions_of(std::string_view text, std::size_t from = 0) {
  std::vector<Region> regions;
  text::RegionScanner scanner(text, from);
  while (const std::optional<Region> region = scanner.next()) regions.push_back(*region);
  return regions;
}

// Whether a region opens at `at`.
bool opens_at(std::string_view text, std::size_t at) {
  const std::string_view rest = text.substr(at);
  return rest.starts_with('\'') || rest.starts_with('"') || rest.starts_with('`') ||
         rest.starts_with("//") || rest.starts_with("/*");
}

void check_region(std::string_view text, const Region& region, bool last) {
  const std::string_view body = text.substr(region.begin, region.end - region.begin);
  expect(region.closed || (last && region.end == text.size()),
         "a region that is not closed before the end of the text");
  switch (region.kind) {
    case RegionKind::kPlain:
      for (std::size_t at = region.begin; at < region.end; ++at) {
        expect(!opens_at(text, at), "a region opens inside plain text");
      }
      expect(region.closed, "plain text that is not closed");
      break;
    case RegionKind::kString:
    case RegionKind::kName: {
      const char quote = body[0];
      expect(region.kind == RegionKind::kName ? quote == '`' : quote == '\'' || quote == '"',
             "a string or name that does not begin with its quote");
      if (region.closed) {
        expect(body.size() >= 2 && body.back() == quote, "a closed string without its quote");
      }
      break;
    }
    case RegionKind::kComment:
      if (body.starts_with("//")) {
        expect(region.closed && body.find('\n') == std::string_view::npos &&
                   (region.end == text.size() || text[region.end] == '\n'),
               "a line comment that is not one line");
      } else {
        expect(body.starts_with("/*"), "a comment that begins with neither // nor /*");
        if (region.closed) {
          expect(body.size() >= 4 && body.ends_with("*/") && body.find("*/", 2) == body.size() - 2,
                 "a closed block comment that does not end at its first */");
        } else {
          expect(body.find("*/", 2) == std::string_view::npos, "an open comment holds */");
        }
      }
      break;
  }
}

// Whether each byte of the text lies in plain text, by its regions.
std::vector<bool> plain_bytes(const std::vector<Region>& regions, std::size_t size) {
  std::vector<bool> plain(size, false);
  for (const Region& region : regions) {
    if (region.kind != RegionKind::kPlain) continue;
    for (std::size_t at = region.begin; at < region.end; ++at) plain[at] = true;
  }
  return plain;
}

// The pieces of a split at `separator`: joined with it they give the text back, each cut is in
// plain text, and no piece holds a separator in plain text.
void check_split(std::string_view text, const std::vector<bool>& plain,
                 std::string_view separator) {
  const std::vector<std::string_view> pieces = text::split_plain(text, separator);
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) {
      expect(joined.size() + separator.size() <= text.size() && plain[joined.size()] &&
                 plain[joined.size() + separator.size() - 1],
             "a cut inside a string, name or comment");
      joined += separator;
    }
    joined += pieces[i];
    expect(text::split_plain(pieces[i], separator).size() == 1,
           "a piece holds a separator in plain text");
  }
  expect(joined == text, "the pieces do not make up the text");
  expect(pieces.size() == fuzz::occurrences(fuzz::plain_only(text), separator) + 1,
         "not every separator in plain text is cut at");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<Region> regions = regions_of(input);
  std::size_t at = 0;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    expect(regions[i].begin == at && regions[i].end > at, "a gap or an empty region");
    expect(i == 0 || regions[i].kind != RegionKind::kPlain ||
               regions[i - 1].kind != RegionKind::kPlain,
           "two plain regions next to each other");
    check_region(input, regions[i], i + 1 == regions.size());
    at = regions[i].end;
  }
  expect(at == input.size(), "the regions do not reach the end of the text");

  // A prefix scans as the whole text up to its last region, which begins one of the whole
  // text's; from there the scan resumes as the whole text's.
  for (const std::size_t cut : {size / 2, size / 3}) {
    const std::vector<Region> prefix = regions_of(input.substr(0, cut));
    if (prefix.empty()) continue;
    for (std::size_t i = 0; i + 1 < prefix.size(); ++i) {
      expect(prefix[i] == regions[i], "a region of a prefix differs from the whole text's");
    }
    const std::size_t last = prefix.size() - 1;
    expect(regions[last].begin == prefix[last].begin, "the last region of a prefix moved");
    const std::vector<Region> resumed = regions_of(input, prefix[last].begin);
    expect(std::equal(resumed.begin(), resumed.end(), regions.begin() + last, regions.end()),
           "a resumed scan differs");
    // A scan of the prefix that goes on over the whole text gives the whole text's regions.
    text::RegionScanner scanner(input.substr(0, cut));
    std::vector<Region> extended;
    while (const std::optional<Region> region = scanner.next()) extended.push_back(*region);
    scanner.extend(input);
    while (const std::optional<Region> region = scanner.next()) {
      if (!extended.empty() && extended.back().begin == region->begin) extended.pop_back();
      extended.push_back(*region);
    }
    expect(extended == regions, "an extended scan differs from a scan of the whole text");
  }

  const std::vector<bool> plain = plain_bytes(regions, size);
  check_split(input, plain, ";");
  check_split(input, plain, ";\n");
  std::size_t from = 0;
  for (std::string_view statement : text::script_statements(input)) {
    expect(!statement.empty() && text::trim(statement) == statement,
           "an empty or untrimmed statement");
    expect(text::split_plain(statement, ";").size() == 1, "a statement holds a plain ';'");
    const auto offset = static_cast<std::size_t>(statement.data() - input.data());
    expect(offset >= from && offset + statement.size() <= size, "a statement out of order");
    from = offset + statement.size();
  }
  return 0;
}
