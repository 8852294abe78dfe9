#pragma once
// What the line editor paints the line being typed with: each byte's class, from the statement
// tokens (text/statement_tokens.h), the bracket that matches the one at the cursor, and the marks
// of text that cannot be right (a string or comment left open, a closing bracket without its
// opening one). Painting is pure: it never draws; the editor turns paints into colours.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zembrova::console {

enum class Paint : std::uint8_t {
  kPlain,
  kKeyword,
  kIdentifier,
  kLabel,  // vertex and edge labels
  kProperty,
  kString,  // strings and backtick names
  kNumber,
  kParameter,
  kComment,
  kBracket,
  kMatch,  // the bracket at the cursor and the one matching it
  kError,  // an open string or comment, a bracket without its partner
  kCommand,
  kProcedure,
};

// A run of bytes [begin, end) of the line painted alike.
struct PaintSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  Paint paint = Paint::kPlain;

  friend bool operator==(const PaintSpan&, const PaintSpan&) = default;
};

// The paints of `line`, with the cursor at byte `cursor`: runs in order, without gaps, making up
// the line exactly (none for an empty line), no two next to each other painted alike. `before`
// is the statement's text on the lines entered before this one (empty for a first line): the
// line is painted as the end of `before`, a line feed and `line`, so a string, comment or
// bracket that `before` leaves open goes on into the line.
//
// The bracket at the cursor (the byte at `cursor`, else the one just before it) and the one it
// pairs with are kMatch. A closing bracket that pairs with no opening one, and a string, name or
// comment the text ends inside of, are kError; an opening bracket not closed yet is not, as the
// statement may go on on the next line.
// `line` is painted as a console command (text::command_begin) only when `before` is empty, as the
// console reads a command only as a statement's first line.
std::vector<PaintSpan> paint_line(std::string_view before, std::string_view line,
                                  std::size_t cursor);

// The SGR sequence that starts a paint ("" for kPlain and kIdentifier, which keep the terminal's
// own colour), of a default theme that reads on dark and light backgrounds alike; "\x1b[0m"
// ends any of them.
std::string_view paint_sequence(Paint paint);

}  // namespace zembrova::console
