#include "format/format.h"

#include <array>
#include <utility>

#include "text/unicode.h"

namespace zembrova::format {

namespace {

// The names in the order of Format.
constexpr std::array<std::string_view, 8> kNames = {"table",    "csv", "tsv",     "jsonl",
                                                    "vertical", "dot", "graphml", "boxart"};

}  // namespace

std::span<const std::string_view> format_names() { return kNames; }

std::string_view format_name(Format format) { return kNames[static_cast<std::size_t>(format)]; }

std::optional<Format> format_named(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text::equal_ignoring_ascii_case(kNames[i], name)) return static_cast<Format>(i);
  }
  return std::nullopt;
}

bool data_only(Format format) {
  return format == Format::kCsv || format == Format::kTsv || format == Format::kJsonl ||
         format == Format::kDot || format == Format::kGraphml || format == Format::kBoxart;
}

std::FILE* message_stream(Format format) { return data_only(format) ? stderr : stdout; }

text::Controls Terminals::controls(std::FILE* stream) const {
  const bool terminal = stream == stdout ? out : stream == stderr && err;
  return terminal ? text::Controls::kVisible : text::Controls::kAsTheyAre;
}

}  // namespace zembrova::format
