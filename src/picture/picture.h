#pragma once
// Pictures of a graph: a graph description in DOT (as the dot format writes it) laid out by an
// outside program, either as text of box-drawing characters or as an image file, and images
// shown in a terminal by its escape sequences. The programs run as children with no shell, end
// after a time limit or when cancelled, and a missing program is reported with the Debian package
// that brings it.

#include <chrono>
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
  int cancel_fd = -1;
};

// The graph drawn with box-drawing characters, at most `columns` wide (0: no limit).
tl::expected<std::string, Failure> draw_text(std::string_view dot, int columns,
                                             const RunLimits& limits);

// The image file kinds Graphviz makes here.
enum class ImageKind { kPng, kSvg, kPdf };
tl::expected<std::string, Failure> render_image(std::string_view dot, ImageKind kind,
                                                const RunLimits& limits);

// How a terminal shows images.
enum class ImageProtocol { kNone, kKitty, kIterm2, kSixel };

struct TerminalView {
  ImageProtocol images = ImageProtocol::kNone;
  int columns = 80;
  int rows = 24;
};

// What the terminal on `in_fd`/`out_fd` can show, from TERM, TERM_PROGRAM and, where the
// terminal answers a query, its reply (waited for at most about 100 ms).
TerminalView detect_terminal(int in_fd, int out_fd);

// The escape sequence that shows `png` on a terminal of `protocol` (not kNone), scaled to fit
// `view`'s columns and rows. Built from the image bytes only.
tl::expected<std::string, Failure> image_sequence(std::string_view png, const TerminalView& view);

}  // namespace zembrova::picture
