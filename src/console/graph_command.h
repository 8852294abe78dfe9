#pragma once
// \graph: the graph of the last statement's result (console/last_graph.h) drawn where the user
// types, or written to a file. What it does is told by its argument:
//
//   \graph              draws the graph as graph_view says: with "auto", as an image on a
//                       terminal that shows images (kitty, iTerm2, sixel), else as text
//   \graph text|image   draws it as text, or as an image, this once
//   \graph FILE         one word ending in .svg, .png, .pdf (laid out by Graphviz), .dot or
//                       .graphml (the texts of those formats), in any case: writes it to FILE
//   \graph open         writes it as SVG into a private temporary file and opens that with
//                       $BROWSER or xdg-open when there is a desktop (DISPLAY, WAYLAND_DISPLAY),
//                       else says where it is
//   \graph STATEMENT    anything else: runs the statement without showing its rows, then draws
//                       its graph
//
// Text is drawn at most as wide as the terminal, and goes through the pager when it is taller
// than the terminal and a pager is set; a graph of more than picture::kTextDrawingMaxNodes
// vertices, or one whose drawing is too wide, is not drawn as text: one line says how big it is.
// An image is scaled to the terminal. Layouts end after a time limit, or by Ctrl+C; whatever fails
// is told in one line, and the console goes on.

#include <optional>
#include <ostream>
#include <string_view>
#include <tl/expected.hpp>

#include "console/commands.h"
#include "settings/client_config.h"

namespace zembrova::console {

// The kinds of file \graph FILE writes, by the file name's extension.
enum class GraphFile { kSvg, kPng, kPdf, kDot, kGraphml };

// What the argument of \graph asks for (above).
struct GraphRequest {
  enum class Kind { kDraw, kFile, kOpen, kStatement };
  Kind kind = Kind::kDraw;
  GraphView view = GraphView::kAuto;  // kDraw: kText or kImage when forced
  GraphFile file = GraphFile::kSvg;   // kFile
  std::string_view text;              // kFile: the path; kStatement: the statement
};
GraphRequest graph_request(std::string_view argument);

// Runs \graph with `argument` (trimmed); informative lines go to `out`. Fails with the line
// that says why nothing was drawn or written (without the command's name).
tl::expected<void, std::string> run_graph_command(CommandContext& context,
                                                  std::string_view argument, std::ostream& out);

}  // namespace zembrova::console
