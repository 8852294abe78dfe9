#pragma once
// The rules by which the interactive loop turns typed lines into statements and decides where
// each statement goes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {

// The statement in `buffer` (every line read so far, each preceded by a line feed) once it is
// complete: the buffer trimmed of white space, when that ends with ";" or is exactly "quit".
// Nothing while more lines are needed.
std::optional<std::string_view> completed_statement(std::string_view buffer);

enum class StatementKind {
  kProcDefinition,  // "CREATE\s+PROC" occurs somewhere
  kProcCall,        // otherwise "CALL\s+PROC" occurs somewhere
  kServer,          // anything else: sent to the server
};

// The kind of a statement, judged on its upper-cased text; `\s` is any Unicode white space and
// the patterns may occur anywhere, string literals included.
StatementKind classify_statement(std::string_view upper);

// The pieces of a server statement: the text cut at every ";" that is followed by a line feed.
// Pieces are kept as they are (not trimmed, empty ones included); the last keeps its final ";".
std::vector<std::string_view> split_pieces(std::string_view statement);

}  // namespace zembrova::console
