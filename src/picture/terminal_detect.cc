#include "picture/terminal_detect.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "text/output.h"

namespace zembrova::picture {
namespace {

using Clock = std::chrono::steady_clock;

// kitty's graphics query (a 1x1 image that is only checked, never shown; a terminal that does
// not know the APC sequence ignores it), then the primary device attributes, which every
// terminal of the VT100 family answers: its answer ends the reply.
constexpr std::string_view kQueries =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[c";
// The most of a reply that is read.
constexpr std::size_t kReplyBytes = 256;

std::string_view variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The parameters of the primary device attributes' answer, "62;4;22" of "ESC [ ? 62;4;22 c", or
// "" when the reply holds none.
std::string_view attributes(std::string_view reply) {
  const std::size_t start = reply.find("\x1b[?");
  if (start == std::string_view::npos) return {};
  const std::size_t end = reply.find('c', start);
  if (end == std::string_view::npos) return {};
  return reply.substr(start + 3, end - start - 3);
}

}  // namespace

ImageProtocol protocol_from_environment(std::string_view term, std::string_view term_program,
                                        bool kitty_window) {
  if (term == "xterm-kitty" || kitty_window) return ImageProtocol::kKitty;
  if (term_program == "iTerm.app" || term_program == "WezTerm") return ImageProtocol::kIterm2;
  return ImageProtocol::kNone;
}

bool reply_complete(std::string_view reply) { return !attributes(reply).empty(); }

ImageProtocol protocol_from_reply(std::string_view reply) {
  const std::size_t graphics = reply.find("\x1b_Gi=31;");
  if (graphics != std::string_view::npos && reply.substr(graphics + 8, 2) == "OK") {
    return ImageProtocol::kKitty;
  }
  std::string_view params = attributes(reply);
  while (!params.empty()) {
    const std::size_t end = std::min(params.find(';'), params.size());
    if (params.substr(0, end) == "4") return ImageProtocol::kSixel;
    params.remove_prefix(std::min(end + 1, params.size()));
  }
  return ImageProtocol::kNone;
}

ImageProtocol query_terminal(int in_fd, int out_fd, std::chrono::milliseconds wait) {
  termios saved{};
  if (::tcgetattr(in_fd, &saved) != 0) return ImageProtocol::kNone;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(in_fd, TCSANOW, &raw) != 0) return ImageProtocol::kNone;
  std::string reply;
  const Clock::time_point deadline = Clock::now() + wait;
  if (text::write_all(out_fd, kQueries)) {
    while (!reply_complete(reply) && reply.size() < kReplyBytes) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) break;
      pollfd in{in_fd, POLLIN, 0};
      const int ready = ::poll(&in, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char bytes[64];
      const ssize_t n = ::read(in_fd, bytes, sizeof bytes);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      reply.append(bytes, static_cast<std::size_t>(n));
    }
  }
  ::tcsetattr(in_fd, TCSANOW, &saved);
  return protocol_from_reply(reply);
}

TerminalView detect_terminal(int in_fd, int out_fd) {
  TerminalView view;
  winsize size{};
  if (::ioctl(out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    view.columns = size.ws_col;
    view.rows = size.ws_row;
    if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
      view.cell_width = size.ws_xpixel / size.ws_col;
      view.cell_height = size.ws_ypixel / size.ws_row;
    }
  }
  const std::string_view term = variable("TERM");
  view.images = protocol_from_environment(term, variable("TERM_PROGRAM"),
                                          std::getenv("KITTY_WINDOW_ID") != nullptr);
  // A dumb terminal (or none named) answers no query: it would only show the bytes.
  // Only in the terminal's foreground: changing its modes from the background would stop the
  // console (SIGTTOU), and the reply would go to another program.
  if (view.images == ImageProtocol::kNone && !term.empty() && term != "dumb" &&
      ::isatty(in_fd) == 1 && ::isatty(out_fd) == 1 && ::tcgetpgrp(in_fd) == ::getpgrp()) {
    view.images = query_terminal(in_fd, out_fd, kQueryWait);
  }
  return view;
}

}  // namespace zembrova::picture
