#pragma once
// The output settings of a run: the format in which results are printed, and the pager. Below
// both the settings, which read them, and the result writers, which are made for a format.

#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/control_chars.h"

namespace zembrova::format {

enum class Format {
  kTable,     // the text tables, everything on standard output (the default)
  kCsv,       // comma-separated values
  kTsv,       // tab-separated values with backslash escapes
  kJsonl,     // one JSON object per row
  kVertical,  // one record per row, a line per column
  kDot,       // the graph of each statement's graph elements, in Graphviz's DOT language
  kGraphml,   // the same graphs as one GraphML document
  kBoxart,    // the same graphs drawn with box-drawing characters, one drawing per statement
};

// The accepted names, in the order above, separated by ", ".
inline constexpr std::string_view kFormatNames =
    "table, csv, tsv, jsonl, vertical, dot, graphml, boxart";

// Every format's name, in the order of Format.
std::span<const std::string_view> format_names();
// The name of the format, as kFormatNames writes it.
std::string_view format_name(Format format);

// The format called `name` (one of kFormatNames, in any case of its ASCII letters: "CSV"), or
// nullopt.
std::optional<Format> format_named(std::string_view name);

// Whether standard output carries the result rows and nothing else (csv, tsv, jsonl) or the
// graphs (dot, graphml, boxart): every other line the console prints then goes to standard error.
bool data_only(Format format);

// Where the lines other than result rows go: standard error in the data-only formats, else
// standard output.
std::FILE* message_stream(Format format);

// Which standard streams were terminals when the console started. Decided once, before any
// pager takes standard output's place (a pager is only used when standard output is a
// terminal, and shows what it is given there). Texts that came from the server (cells, column
// names, error messages) are written to a terminal with their control characters visible, and
// byte for byte to anything else.
struct Terminals {
  bool out = false;  // standard output
  bool err = false;  // standard error

  // How server texts written to `stream` (stdout or stderr) show control characters.
  text::Controls controls(std::FILE* stream) const;
};

struct Settings {
  Format format = Format::kTable;
  // A command line run through /bin/sh -c to page interactive output; empty for none.
  std::string pager;
  // Not read from the configuration: the console sets it at start-up.
  Terminals terminals;
};

}  // namespace zembrova::format
