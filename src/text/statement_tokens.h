#pragma once
// The lexical classes of one line or statement of the query language, for the line editor's
// highlighting and completion. Built on the regions of statement_scanner.h: strings, backtick
// names and comments are the scanner's regions, so a ";" ends a statement exactly where the
// statement split says it does; plain text is cut further into words, numbers and signs.
//
//   statement_tokens("MATCH (p:person) RETURN p.name")
//   // kKeyword "MATCH", kSpace, kOpen "(", kIdentifier "p", kSign ":", kLabel "person",
//   // kClose ")", kSpace, kKeyword "RETURN", kSpace, kIdentifier "p", kSign ".", kProperty "name"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zembrova::text {

enum class TokenKind : std::uint8_t {
  kSpace,       // blanks, tabs and line feeds
  kKeyword,     // a statement word of the language (statement_keywords()), in any case
  kIdentifier,  // any other word: a variable, function or alias name
  kLabel,       // the word after ":" inside "(...)": a vertex label
  kEdgeLabel,   // the word after ":" (or "|") inside "[...]": an edge label
  kProperty,    // the word after "NAME." : a property name
  kString,      // '...' or "..." (closed says whether its quote was closed)
  kName,        // `...` (closed as for strings)
  kNumber,      // 12, 1.5, 1e-3, 0x1F
  kParameter,   // $name
  kComment,     // // to the line's end, /* ... */ (closed as for strings)
  kOpen,        // ( [ {
  kClose,       // ) ] }
  kSign,        // any other sign: , ; : . = < > + - * / and the rest
  kProcedure,   // the console's own procedure words: CREATE PROC, CALL PROC (the two words)
  kCommand,     // a console command line: the "\" word and its arguments, to the text's end
};

struct Token {
  TokenKind kind = TokenKind::kSpace;
  std::size_t begin = 0;  // the bytes [begin, end) of the text
  std::size_t end = 0;
  bool closed = true;  // false only for a string, name or "/*" comment the text ends inside of

  friend bool operator==(const Token&, const Token&) = default;
};

// The tokens of `text`, in order and without gaps: they make up the text exactly, none is empty.
// Bytes that are not ASCII inside plain text belong to the word they are in (names may be in any
// script), except those of Unicode white space, which are blanks as for the console's statement
// rules. A text that starts with "\" (after blanks) is one kCommand token after its blanks.
//
// A word's class: the procedure words first (text/procedure_words.h: the whole words that hold
// them); after ":" inside "(...)" a label and inside "[...]" an edge label, and after "|" that
// follows a label one more of its kind (the innermost bracket open decides); after "." a
// property; inside "{...}" the word before ":" is a map key, a property; then a keyword or an
// identifier. Each sign is a token of its own, so every ";" in plain text is one kSign.
std::vector<Token> statement_tokens(std::string_view text);

// Where the console command of a line begins: at its first byte other than " " and "\t", when
// that is "\"; else npos. The console reads such a line as a command when no statement is open.
std::size_t command_begin(std::string_view line);

// The statement words the tokens call keywords, upper-case, sorted; completion offers them too.
std::span<const std::string_view> statement_keywords();

}  // namespace zembrova::text
