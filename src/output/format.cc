/*
 * Finds a format by scanning a small table of names, tells the formats that keep standard output
 * for data alone from the rest, and chooses by stream whether control characters are made visible.
 */
#include "output/format.h"

#include <array>
#include <utility>

#include "text/unicode.h"

namespace zembrova::output {

std::optional<Format> format_named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Format>, 7> kFormats = {{
      {"table", Format::kTable},
      {"csv", Format::kCsv},
      {"tsv", Format::kTsv},
      {"jsonl", Format::kJsonl},
      {"vertical", Format::kVertical},
      {"dot", Format::kDot},
      {"graphml", Format::kGraphml},
  }};
  for (const auto& [known, format] : kFormats) {
    if (text::equal_ignoring_ascii_case(known, name)) return format;
  }
  return std::nullopt;
}

bool data_only(Format format) {
  return format == Format::kCsv || format == Format::kTsv || format == Format::kJsonl ||
         format == Format::kDot || format == Format::kGraphml;
}

std::FILE* message_stream(Format format) { return data_only(format) ? stderr : stdout; }

text::Controls Terminals::controls(std::FILE* stream) const {
  // A stream that is neither stdout nor stderr counts as no terminal, so its control characters
  // stay as they are.
  const bool terminal = stream == stdout ? out : stream == stderr && err;
  return terminal ? text::Controls::kVisible : text::Controls::kAsTheyAre;
}

}  // namespace zembrova::output
