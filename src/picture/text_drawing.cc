// draw_text: graph-easy lays the graph out and draws it with box-drawing characters. It reads
// the DOT the dot writer makes as it is (labels with line breaks, dashed nodes, the " + "
// pieces of long strings), draws a box per node, each label line centred, and routes the
// edges with arrows and their labels between the boxes; what remains here is to keep its
// output safe for a terminal and within the columns given.

#include <fmt/format.h>

#include "picture/picture.h"
#include "picture/program_run.h"
#include "text/control_chars.h"
#include "text/display_width.h"
#include "text/unicode.h"

namespace zembrova::picture {

tl::expected<std::string, Failure> draw_text(std::string_view dot, int columns,
                                             const RunLimits& limits) {
  auto drawn = run_program(kGraphEasy, {"--from=dot", "--as=boxart"}, dot, limits);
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
