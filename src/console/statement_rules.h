#pragma once
// The rules by which the interactive loop turns typed lines into statements and decides where
// each statement goes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {

// The statement in `buffer` (every line read so far, each preceded by a line feed) once it is
// complete: the buffer trimmed of white space, when that ends with a ";" in plain text (not in
// a string, name or comment: text/statement_scanner.h) or is exactly "quit". Nothing while more
// lines are needed, as for a line ending in ";" inside a string that is still open.
std::optional<std::string_view> completed_statement(std::string_view buffer);

enum class StatementKind {
  kProcDefinition,  // "CREATE\s+PROC" occurs in plain text
  kProcCall,        // otherwise "CALL\s+PROC" occurs in plain text
  kServer,          // anything else: sent to the server
};

// The kind of a statement, judged on its upper-cased text; `\s` is any Unicode white space and
// the patterns may occur anywhere in plain text (inside longer words too), never in a string,
// name or comment.
StatementKind classify_statement(std::string_view upper);

// The pieces of a server statement: the text cut at every ";" followed by a line feed in plain
// text.
// Pieces are kept as they are (not trimmed, empty ones included); the last keeps its final ";".
std::vector<std::string_view> split_pieces(std::string_view statement);

}  // namespace zembrova::console
