// draw_text: graph-easy lays the graph out and draws it with box-drawing characters. It reads
// the DOT the dot writer makes as it is (labels with line breaks, dashed nodes, the " + "
// pieces of long strings), draws a box per node, each label line centred, and routes the
// edges with arrows and their labels between the boxes; what remains here is to keep its
// output safe for a terminal and within the columns given.
//
// graph-easy 0.76 reads a backslash before some characters as an escape of its own even where
// DOT has escaped the backslash: the DOT "\\\\N" (the text \N) is the node's name, on which an
// edge label recurses until it is killed, and \E, \T, \H, \G, \c, \l, \n, \r, \#, \| and \\ are
// replaced or dropped likewise (found by trying every printable ASCII character). Such a
// backslash of a label is handed to it as U+29F5, a reverse solidus that is no escape; every
// other one (the visible forms \x1B, \u009B among them) stays as it is.

#include <fmt/format.h>

#include "picture/picture.h"
#include "picture/program_run.h"
#include "text/control_chars.h"
#include "text/display_width.h"
#include "text/unicode.h"

namespace zembrova::picture {
namespace {

constexpr std::string_view kBackslashShown = "\u29f5";  // ⧵
// The characters after which graph-easy takes a backslash for an escape (above).
constexpr std::string_view kEscaped = "#EGHNTclnr|\\";

// The DOT with each escaped backslash ("\\") of its quoted strings that comes before one of
// kEscaped as kBackslashShown; the other escapes (\", \n) are left to graph-easy, which reads
// them as DOT does.
std::string without_escapes(std::string_view dot) {
  std::string out;
  out.reserve(dot.size());
  bool quoted = false;
  for (std::size_t i = 0; i < dot.size(); ++i) {
    const char c = dot[i];
    if (quoted && c == '\\' && i + 1 < dot.size()) {
      if (dot[i + 1] == '\\' && i + 2 < dot.size() &&
          kEscaped.find(dot[i + 2]) != std::string_view::npos) {
        out += kBackslashShown;
      } else {
        out += dot.substr(i, 2);
      }
      ++i;
      continue;
    }
    if (c == '"') quoted = !quoted;
    out += c;
  }
  return out;
}

}  // namespace

tl::expected<std::string, Failure> draw_text(std::string_view dot, int columns,
                                             const RunLimits& limits) {
  auto drawn = run_program(kGraphEasy, {"--from=dot", "--as=boxart"}, without_escapes(dot), limits);
  if (!drawn) return drawn;
  std::string text = text::is_utf8(*drawn) ? std::move(*drawn) : text::lossy_utf8(*drawn);
  text::make_visible(text, 0);
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::size_t widest = 0;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    widest = std::max(widest, text::display_width(std::string_view(text).substr(from, end - from)));
    from = end + 1;
  }
  if (columns > 0 && widest > static_cast<std::size_t>(columns)) {
    return tl::unexpected(
        Failure{Failure::Kind::kTooWide,
                fmt::format("the drawing is {} columns wide, more than the {} there are", widest,
                            columns)});
  }
  return text;
}

}  // namespace zembrova::picture
