#pragma once
// The lexical regions of statement text: plain text, string literals, backtick names and
// comments. Only plain text has meaning to the console: a ";" ends a statement, and a keyword
// counts, only there; everything else is passed on to the server as it stands.
//
//   RegionScanner scanner("RETURN 'a;b'; // done");
//   scanner.next();  // {kPlain, 0, 7}:     "RETURN "
//   scanner.next();  // {kString, 7, 12}:   "'a;b'"
//   scanner.next();  // {kPlain, 12, 14}:   "; "
//   scanner.next();  // {kComment, 14, 21}: "// done"
//   scanner.next();  // nothing: the end of the text

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace zembrova::text {

enum class RegionKind {
  kPlain,    // everything outside the regions below
  kString,   // '...' or "...": a backslash escapes the next byte, a doubled quote stands for one
  kName,     // `...`: a doubled backtick stands for one
  kComment,  // "//" up to the next line feed (which is plain again), or "/*" up to "*/"
};

// A region of a text: the bytes [begin, end).
struct Region {
  RegionKind kind = RegionKind::kPlain;
  std::size_t begin = 0;
  std::size_t end = 0;
  // False for a string, name or "/*" comment that the text ends inside of; such a region runs to
  // the end of the text.
  bool closed = true;

  friend bool operator==(const Region&, const Region&) = default;
};

// Cuts a text into its regions, one at a time, in order and without gaps: the first begins at
// 0, each begins where the one before ended and the last ends at the end of the text. None is
// empty and no two plain regions are next to each other.
//
// A region's extent depends only on the text from its beginning: the regions found in a prefix
// of a text, all but the last, are regions of the whole text too, and the last begins one. So a
// scan may start at any region's beginning, or anywhere inside plain text, and a scan of a text
// that grows at its end (typed lines) goes on with extend() without reading it all again.
class RegionScanner {
 public:
  // A scan of `text` from `from`, which must be the beginning of a region or inside plain text.
  explicit RegionScanner(std::string_view text, std::size_t from = 0) : text_(text), at_(from) {}

  // The next region, or nothing at the end of the text.
  std::optional<Region> next();

  // Goes on over `longer`, which begins with the text scanned so far. Once the scan had reached
  // the end of the text, next() gives the region that ended there once more, as far as it
  // reaches now, then those after it; only a byte or two of what was scanned is read again.
  void extend(std::string_view longer);

 private:
  std::string_view text_;
  std::size_t at_;
  std::size_t last_begin_ = 0;   // where the region given last begins
  std::size_t last_stop_ = 0;    // where its scan stopped; 0 before the first region
  std::size_t resume_from_ = 0;  // where the scan of the next region goes on; 0: from its start
};

// The text cut at every occurrence of `separator` (not empty) that lies in plain text, left to
// right; the separators are dropped, so there is one piece more than separators found.
std::vector<std::string_view> split_plain(std::string_view text, std::string_view separator);

// The statements of a script: the text cut at each ";" in plain text, each piece trimmed of
// white space, the empty ones left out. A string or comment that is not closed runs to the end
// of the text, so its statement does too.
std::vector<std::string_view> script_statements(std::string_view text);

}  // namespace zembrova::text
