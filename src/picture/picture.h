#pragma once
// Pictures of a graph: a graph description in DOT (as the dot format writes it) laid out by an
// outside program, either as text of box-drawing characters or as an image file, and images
// shown in a terminal by its escape sequences. The programs run as children with no shell, end
// after a time limit or when cancelled, and a missing program is reported with the Debian package
// that brings it.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace zembrova::picture {

// Why a picture was not made.
struct Failure {
  enum class Kind {
    kMissingProgram,  // message names the program and the Debian package to install
    kTimedOut,        // the layout ran past the limit and was ended
    kCancelled,       // ended by the cancel descriptor (Ctrl+C)
    kTooWide,         // the text drawing is wider than the columns given
    kFailed,          // the program failed; message holds its first error line
  };
  Kind kind = Kind::kFailed;
  std::string message;  // one line, for the user
};

struct RunLimits {
  std::chrono::milliseconds timeout{5000};
  // A descriptor that becomes readable when the user cancels (console/cancellation.h), or -1.
  // It is only polled, never read: whoever owns it takes the cancellation.
  int cancel_fd = -1;
  // The most bytes of output taken from the program; past them it is ended (kFailed).
  std::size_t max_output_bytes = std::size_t{64} << 20;
};

// The most nodes a graph may have to be drawn as text: a drawing of more is too big to read.
inline constexpr std::size_t kTextDrawingMaxNodes = 60;

// The graph drawn with box-drawing characters, at most `columns` wide (0: no limit), laid out by
// graph-easy (Debian's libgraph-easy-perl), which reads DOT and draws boxes, arrows and edge
// labels on a character grid itself. Lines end with "\n"; a control character in what it drew
// (none comes from the dot writer's DOT) is shown in its visible form (text/control_chars.h). A
// backslash of a label before one of the characters graph-easy takes for its own escapes (\N,
// \E, \n, ...) is drawn as U+29F5 (⧵).
tl::expected<std::string, Failure> draw_text(std::string_view dot, int columns,
                                             const RunLimits& limits);

// The image file kinds Graphviz makes here.
enum class ImageKind { kPng, kSvg, kPdf };
// The image file laid out by Graphviz's dot (Debian's graphviz).
tl::expected<std::string, Failure> render_image(std::string_view dot, ImageKind kind,
                                                const RunLimits& limits);

// How a terminal shows images.
enum class ImageProtocol { kNone, kKitty, kIterm2, kSixel };

struct TerminalView {
  ImageProtocol images = ImageProtocol::kNone;
  int columns = 80;
  int rows = 24;
  // The pixels of one character cell, where the terminal tells them (TIOCGWINSZ), else 0: a
  // sixel image is then sized for cells of kAssumedCellWidth by kAssumedCellHeight.
  int cell_width = 0;
  int cell_height = 0;
};
inline constexpr int kAssumedCellWidth = 10;
inline constexpr int kAssumedCellHeight = 20;

// What the terminal on `in_fd`/`out_fd` can show, from TERM (xterm-kitty, or KITTY_WINDOW_ID
// set: kitty), TERM_PROGRAM (iTerm.app, WezTerm: iTerm2) and, when neither tells and both
// descriptors are a terminal whose foreground the console is, its reply to a query: kitty's
// graphics query, then the primary device attributes (a reply listing 4 has sixel). The reply is
// read in raw mode without echo, waited for at most about 100 ms in all, and the terminal's modes
// are restored after it. Size from TIOCGWINSZ on out_fd (80x24 when it tells none). No query on
// anything but a terminal.
TerminalView detect_terminal(int in_fd, int out_fd);

// The escape sequence that shows `png` on a terminal of `view.images` (not kNone), scaled down
// to fit `view`'s columns and rows (never up): kitty's graphics protocol (APC _G, the PNG in
// base64 chunks of 4096, c= and r= in cells, no reply asked for), iTerm2's inline image (OSC
// 1337 File=, width= and height= in cells) or sixel (the PNG decoded, scaled by pixels and
// drawn in at most 16 colours). Built from the image bytes only. kFailed when `png` is not a
// PNG file (or, for sixel, cannot be decoded or is too large to).
tl::expected<std::string, Failure> image_sequence(std::string_view png, const TerminalView& view);

}  // namespace zembrova::picture
