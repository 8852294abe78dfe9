#pragma once
// The rules by which the interactive loop turns typed lines into statements and decides where
// each statement goes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/statement_scanner.h"

namespace zembrova::console {

// The lines of one statement as they are read, until they make a whole statement.
class StatementBuffer {
 public:
  // Adds a line after a line feed (so the buffer always begins with one). Gives the statement
  // once it is complete: the buffer trimmed of white space, when that ends with a ";" in plain
  // text (not in a string, name or comment: text/statement_scanner.h) or is exactly "quit"; it
  // stays valid until the next line is added. Nothing while more lines are needed, as for a line
  // ending in ";" inside a string that is still open. Each line reads only what it added.
  std::optional<std::string_view> add_line(std::string_view line);

  // Whether no line has been added.
  bool empty() const { return text_.empty(); }
  // Every line added so far, each after a line feed.
  std::string_view text() const { return text_; }

 private:
  std::string text_;
  // Where the text trimmed of white space begins and ends; content_end_ is 0 while it is empty.
  std::size_t content_begin_ = 0;
  std::size_t content_end_ = 0;
  // The scan of text_, handed the text anew with each line (so a copy of the buffer scans its
  // own text).
  text::RegionScanner scanner_{std::string_view()};
  // The last two regions of the text: its last byte other than white space lies in one of them.
  std::optional<text::Region> before_last_;
  std::optional<text::Region> last_;
};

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
// text. Pieces are kept as they are (not trimmed, empty ones included); the last keeps its final
// ";".
std::vector<std::string_view> split_pieces(std::string_view statement);

}  // namespace zembrova::console
