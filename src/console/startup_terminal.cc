#include "console/startup_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "text/control_chars.h"
#include "text/unique_fd.h"

namespace zembrova::console {
namespace {

// A password line longer than this is not a password.
constexpr std::size_t kMaxPasswordBytes = 4096;

// The terminal whose echo is off, for the signal handler that restores it.
int echo_off_fd = -1;
struct termios echo_on_settings;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGQUIT, SIGHUP};

struct sigaction before_prompt[std::size(kEndingSignals)];

// Restores the echo, then lets the signal do what it would have done.
void restore_and_reraise(int signal_number) {
  ::tcsetattr(echo_off_fd, TCSAFLUSH, &echo_on_settings);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal_number) ::sigaction(signal_number, &before_prompt[i], nullptr);
  }
  std::raise(signal_number);
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Reads up to a line feed; false when the input ends (or fails) first.
bool read_line(int fd, std::string& line) {
  char byte;
  while (true) {
    const ssize_t got = ::read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (byte == '\n') return true;
    if (line.size() < kMaxPasswordBytes) line.push_back(byte);
  }
}

}  // namespace

void ConsoleStartupTerminal::warn(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}

tl::expected<std::string, std::string> ConsoleStartupTerminal::ask_password(std::string_view user) {
  const text::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (tty.get() < 0) {
    return tl::unexpected("Password prompt: no terminal to ask for the password on (/dev/tty: " +
                          std::string(std::strerror(errno)) +
                          "); set ZEMBROVA_PASSWORD or the password key instead");
  }
  std::string prompt = "Password for ";
  text::append_visible(prompt, user);
  prompt += ": ";
  struct termios settings {};
  const bool terminal = ::tcgetattr(tty.get(), &settings) == 0;
  if (terminal) {
    echo_off_fd = tty.get();
    echo_on_settings = settings;
    struct sigaction restoring {};
    restoring.sa_handler = restore_and_reraise;
    sigemptyset(&restoring.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &restoring, &before_prompt[i]);
    }
    struct termios quiet = settings;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(tty.get(), TCSAFLUSH, &quiet);
  }
  write_all(tty.get(), prompt);
  std::string password;
  const bool read = read_line(tty.get(), password);
  if (terminal) {
    ::tcsetattr(tty.get(), TCSAFLUSH, &settings);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
      ::sigaction(kEndingSignals[i], &before_prompt[i], nullptr);
    }
    echo_off_fd = -1;
  }
  write_all(tty.get(), "\n");
  if (!read) {
    return tl::unexpected(std::string("Password prompt: the terminal's input ended before a line"));
  }
  return password;
}

}  // namespace zembrova::console
