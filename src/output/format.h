#pragma once
// The output settings of a run: the format in which results are printed, and the pager.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace zembrova::output {

enum class Format {
  kTable,     // the text tables, everything on standard output (the default)
  kCsv,       // comma-separated values
  kTsv,       // tab-separated values with backslash escapes
  kJsonl,     // one JSON object per row
  kVertical,  // one record per row, a line per column
};

// The accepted names, in the order above, separated by ", ".
inline constexpr std::string_view kFormatNames = "table, csv, tsv, jsonl, vertical";

// The format called `name` (one of kFormatNames, in any case of its ASCII letters: "CSV"), or
// nullopt.
std::optional<Format> format_named(std::string_view name);

// Whether standard output carries the result rows and nothing else (csv, tsv, jsonl): every
// other line the console prints then goes to standard error.
bool data_only(Format format);

// Where the lines other than result rows go: standard error in the data-only formats, else
// standard output.
std::FILE* message_stream(Format format);

struct Settings {
  Format format = Format::kTable;
  // A command line run through /bin/sh -c to page interactive output; empty for none.
  std::string pager;
};

}  // namespace zembrova::output
