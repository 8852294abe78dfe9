// Telling what a terminal shows: the environment's names, the replies to the queries, and the
// query itself on a pseudo-terminal that answers and on one that stays silent.

#include "picture/terminal_detect.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace zembrova::picture {
namespace {

using namespace std::chrono_literals;

TEST(TerminalDetectTest, TheEnvironmentNamesTheProtocol) {
  struct Case {
    std::string_view term, term_program;
    bool kitty_window;
    ImageProtocol expected;
  };
  const std::vector<Case> cases = {
      {"xterm-kitty", "", false, ImageProtocol::kKitty},
      {"xterm-256color", "", true, ImageProtocol::kKitty},  // kitty with TERM changed
      {"xterm-256color", "iTerm.app", false, ImageProtocol::kIterm2},
      {"xterm-256color", "WezTerm", false, ImageProtocol::kIterm2},
      {"xterm-256color", "Apple_Terminal", false, ImageProtocol::kNone},
      {"xterm", "", false, ImageProtocol::kNone},
      {"", "", false, ImageProtocol::kNone},
      {"xterm-kitty-not", "iterm.app", false, ImageProtocol::kNone},  // exact names only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(protocol_from_environment(c.term, c.term_program, c.kitty_window), c.expected)
        << c.term << " " << c.term_program;
  }
}

TEST(TerminalDetectTest, TheReplyNamesTheProtocol) {
  struct Case {
    std::string_view reply;
    ImageProtocol expected;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"\x1b[?62;4;22c", ImageProtocol::kSixel, true},
      {"\x1b[?4c", ImageProtocol::kSixel, true},
      {"\x1b[?62;22c", ImageProtocol::kNone, true},
      {"\x1b[?64;14;44c", ImageProtocol::kNone, true},  // 14 and 44 are not 4
      {"\x1b[?1;2c", ImageProtocol::kNone, true},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;c", ImageProtocol::kKitty, true},
      {"\x1b_Gi=31;ENOTSUPPORTED:x\x1b\\\x1b[?62;4c", ImageProtocol::kSixel, true},
      {"\x1b[?62;4", ImageProtocol::kNone, false},  // cut short
      {"", ImageProtocol::kNone, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(protocol_from_reply(c.reply), c.expected) << testing::PrintToString(c.reply);
    EXPECT_EQ(reply_complete(c.reply), c.complete) << testing::PrintToString(c.reply);
  }
}

// A pseudo-terminal whose other side the test holds, as a terminal emulator would.
class Pty {
 public:
  Pty() {
    EXPECT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ::tcgetattr(slave_, &before_);
  }
  ~Pty() {
    ::close(master_);
    ::close(slave_);
  }
  int master() const { return master_; }
  int slave() const { return slave_; }
  const termios& before() const { return before_; }

  // Everything the terminal has been sent and not yet read, without waiting.
  std::string pending() const {
    std::string out;
    char bytes[256];
    pollfd in{master_, POLLIN, 0};
    while (::poll(&in, 1, 0) == 1) {
      const ssize_t n = ::read(master_, bytes, sizeof bytes);
      if (n <= 0) break;
      out.append(bytes, static_cast<std::size_t>(n));
    }
    return out;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

// The terminal side reads until the device attributes query has come, then answers.
TEST(TerminalDetectTest, AnAnsweringTerminalIsAskedInRawModeAndRestored) {
  struct Case {
    std::string answer;
    ImageProtocol expected;
  };
  const std::vector<Case> cases = {
      {"\x1b[?62;4;22c", ImageProtocol::kSixel},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", ImageProtocol::kKitty},
      {"\x1b[?62;22c", ImageProtocol::kNone},
  };
  for (const Case& c : cases) {
    Pty pty;
    std::string asked;
    std::thread terminal([&] {
      char bytes[256];
      while (asked.find("\x1b[c") == std::string::npos) {
        const ssize_t n = ::read(pty.master(), bytes, sizeof bytes);
        if (n <= 0) return;
        asked.append(bytes, static_cast<std::size_t>(n));
      }
      (void)!::write(pty.master(), c.answer.data(), c.answer.size());
    });
    // Long enough for any machine: the reply ends the wait, not the limit.
    const ImageProtocol protocol = query_terminal(pty.slave(), pty.slave(), 60s);
    terminal.join();
    EXPECT_EQ(protocol, c.expected);
    EXPECT_EQ(asked, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
    // Not echoed, and the modes as they were.
    EXPECT_EQ(pty.pending(), "");
    termios after{};
    ::tcgetattr(pty.slave(), &after);
    EXPECT_EQ(after.c_lflag, pty.before().c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], pty.before().c_cc[VMIN]);
  }
}

// A terminal that never answers: the query ends by its limit, with nothing found.
TEST(TerminalDetectTest, ASilentTerminalEndsTheQueryByTheLimit) {
  Pty pty;
  EXPECT_EQ(query_terminal(pty.slave(), pty.slave(), kQueryWait), ImageProtocol::kNone);
  EXPECT_NE(pty.pending().find("\x1b[c"), std::string::npos);
  termios after{};
  ::tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, pty.before().c_lflag);
}

// Environment variables set for one test, and put back after.
class Environment {
 public:
  void set(const char* name, const char* value) {
    const char* before = std::getenv(name);
    saved_.push_back({name, before != nullptr, before != nullptr ? before : ""});
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->was_set) {
        ::setenv(it->name, it->value.c_str(), 1);
      } else {
        ::unsetenv(it->name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    bool was_set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

TEST(TerminalDetectTest, NothingIsAskedOfWhatIsNoTerminal) {
  Environment environment;
  environment.set("TERM", "xterm");
  environment.set("TERM_PROGRAM", nullptr);
  environment.set("KITTY_WINDOW_ID", nullptr);
  int in[2];
  int out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe2(out, O_NONBLOCK), 0);
  const TerminalView view = detect_terminal(in[0], out[1]);
  EXPECT_EQ(view.images, ImageProtocol::kNone);
  EXPECT_EQ(view.columns, 80);
  EXPECT_EQ(view.rows, 24);
  char byte = 0;
  EXPECT_EQ(::read(out[0], &byte, 1), -1) << "something was written";
  for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
}

TEST(TerminalDetectTest, TheSizeComesFromTheTerminalAndTheEnvironmentNeedsNoQuery) {
  Environment environment;
  environment.set("TERM", "xterm-kitty");
  Pty pty;
  const winsize size{.ws_row = 50, .ws_col = 132, .ws_xpixel = 1320, .ws_ypixel = 1000};
  ASSERT_EQ(::ioctl(pty.slave(), TIOCSWINSZ, &size), 0);
  const TerminalView view = detect_terminal(pty.slave(), pty.slave());
  EXPECT_EQ(view.images, ImageProtocol::kKitty);
  EXPECT_EQ(view.columns, 132);
  EXPECT_EQ(view.rows, 50);
  EXPECT_EQ(view.cell_width, 10);
  EXPECT_EQ(view.cell_height, 20);
  EXPECT_EQ(pty.pending(), "");
}

}  // namespace
}  // namespace zembrova::picture
