#pragma once
// How deeply the tables of a TOML text nest, found before the text is parsed. The TOML reader
// recurses once per level of its tables (it walks the whole tree once the text is read), so a
// text of a few hundred kilobytes, one dotted key of 50,000 parts or a table header as long,
// would take it past the end of the stack. A settings file nests three or four levels deep.

#include <cstddef>
#include <optional>
#include <string_view>

namespace zembrova {

// The deepest nesting a settings file may have.
inline constexpr std::size_t kMaxTomlDepth = 64;

// The line (from 1) where the text first nests deeper than `max_depth`, or nothing. A level is a
// part of a key path (of a table header and of the keys in the table, dotted or not, in inline
// tables too), or an array; strings and comments are skipped by TOML's rules, so that dots and
// brackets in them count for nothing:
//   line_nesting_deeper_than("a.b.c = 1", 2) == 1
//   line_nesting_deeper_than("[a]\nx = [[1]]", 3) == 2
//   line_nesting_deeper_than("'a.b.c' = \"[[[\"", 2) == std::nullopt
// The scan stops, finding nothing, where the text stops being TOML, so that the reader reports
// the error there: what the reader builds lies before it.
std::optional<std::size_t> line_nesting_deeper_than(std::string_view text, std::size_t max_depth);

}  // namespace zembrova
