#include "console/startup_terminal.h"

#include <fcntl.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "console/core_dumps.h"
#include "text/control_chars.h"
#include "text/output.h"
#include "text/unique_fd.h"

namespace zembrova::console {
namespace {

// A password line longer than this is not a password.
constexpr std::size_t kMaxPasswordBytes = 4096;

// What the signal handlers of the prompt act on: set before they are installed, and left alone
// until they are removed.
struct PromptTerminal {
  int fd = -1;
  struct termios echo_on;   // the terminal's modes before the prompt
  struct termios echo_off;  // the same without the echo
  std::string_view prompt;
};
PromptTerminal prompt_terminal;

void restore_and_reraise(int signal_number);
void restore_and_stop(int signal_number);
void prompt_again(int signal_number);

// The signals whose handling the prompt changes while it is up, and their handlers.
struct PromptSignal {
  int number;
  void (*handler)(int);
};
constexpr PromptSignal kPromptSignals[] = {
    {SIGINT, restore_and_reraise}, {SIGTERM, restore_and_reraise}, {SIGQUIT, restore_and_reraise},
    {SIGHUP, restore_and_reraise}, {SIGTSTP, restore_and_stop},    {SIGCONT, prompt_again},
};

struct sigaction before_prompt[std::size(kPromptSignals)];

sigset_t prompt_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const PromptSignal& signal : kPromptSignals) sigaddset(&set, signal.number);
  return set;
}

// The handlers below are async-signal-safe: they only make system calls, and keep errno for the
// read they interrupt. Each runs with every signal of the prompt blocked, so that they do not
// interleave.

// Restores the terminal's modes, then lets the signal do what it would have done: it is delivered
// again, to the handling it had before the prompt, once this handler returns.
void restore_and_reraise(int signal_number) {
  const int saved_errno = errno;
  ::tcsetattr(prompt_terminal.fd, TCSAFLUSH, &prompt_terminal.echo_on);
  for (std::size_t i = 0; i < std::size(kPromptSignals); ++i) {
    if (kPromptSignals[i].number == signal_number) {
      ::sigaction(signal_number, &before_prompt[i], nullptr);
    }
  }
  ::raise(signal_number);
  errno = saved_errno;
}

// Turns the echo off again and shows the prompt again, at the start of the line.
void show_prompt_again() {
  ::tcsetattr(prompt_terminal.fd, TCSAFLUSH, &prompt_terminal.echo_off);
  text::write_all(prompt_terminal.fd, "\r");
  text::write_all(prompt_terminal.fd, prompt_terminal.prompt);
}

// As a line editor does on Ctrl+Z: restores the terminal's modes, so that the shell and the next
// job find them as they were, then stops the process as SIGTSTP does by default. The SIGCONT that
// continues it stays pending until this handler returns, and its handler shows the prompt again.
// Where SIGTSTP does not stop the process (a process group that no shell controls), the prompt
// shows again here, as what was typed of the line has been dropped all the same (TCSAFLUSH).
void restore_and_stop(int signal_number) {
  const int saved_errno = errno;
  ::tcsetattr(prompt_terminal.fd, TCSAFLUSH, &prompt_terminal.echo_on);
  struct sigaction stopping {};
  stopping.sa_handler = SIG_DFL;
  sigemptyset(&stopping.sa_mask);
  struct sigaction prompting {};
  ::sigaction(signal_number, &stopping, &prompting);
  ::raise(signal_number);  // pending while this handler blocks it
  sigset_t stop_signal;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, signal_number);
  ::pthread_sigmask(SIG_UNBLOCK, &stop_signal, nullptr);  // the process stops here
  ::pthread_sigmask(SIG_BLOCK, &stop_signal, nullptr);
  ::sigaction(signal_number, &prompting, nullptr);
  sigset_t pending;
  ::sigpending(&pending);
  if (sigismember(&pending, SIGCONT) != 1) show_prompt_again();
  errno = saved_errno;
}

// On SIGCONT, after a stop by Ctrl+Z or by SIGSTOP: the shell that continues a job gives the
// terminal the modes it keeps for it, or its own, with the echo on.
void prompt_again(int) {
  const int saved_errno = errno;
  show_prompt_again();
  errno = saved_errno;
}

// The terminal's echo off and the prompt's signal handlers installed, from the writing of the
// prompt until the end of this object, which restores the modes and the handlers. The signals
// are blocked while the handlers and the modes change together, so that none finds one changed
// and the other not. A signal that was ignored when the prompt came up stays ignored (nohup
// keeps a prompt through a hang-up), but for SIGCONT, which continues a stopped process all the
// same.
class EchoOff {
 public:
  EchoOff(int fd, const struct termios& modes, std::string_view prompt) {
    const sigset_t blocked = prompt_signal_set();
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &mask);
    prompt_terminal.fd = fd;
    prompt_terminal.echo_on = modes;
    prompt_terminal.echo_off = modes;
    prompt_terminal.echo_off.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    prompt_terminal.prompt = prompt;
    struct sigaction handling {};
    handling.sa_mask = blocked;
    for (std::size_t i = 0; i < std::size(kPromptSignals); ++i) {
      const int number = kPromptSignals[i].number;
      ::sigaction(number, nullptr, &before_prompt[i]);
      if (before_prompt[i].sa_handler == SIG_IGN && number != SIGCONT) continue;
      handling.sa_handler = kPromptSignals[i].handler;
      ::sigaction(number, &handling, nullptr);
    }
    ::tcsetattr(fd, TCSAFLUSH, &prompt_terminal.echo_off);
    text::write_all(fd, prompt);
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  }
  ~EchoOff() {
    const sigset_t blocked = prompt_signal_set();
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, &blocked, &mask);
    for (std::size_t i = 0; i < std::size(kPromptSignals); ++i) {
      ::sigaction(kPromptSignals[i].number, &before_prompt[i], nullptr);
    }
    ::tcsetattr(prompt_terminal.fd, TCSAFLUSH, &prompt_terminal.echo_on);
    prompt_terminal = PromptTerminal{};
    // A signal that came meanwhile now gets its handling from before the prompt.
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
};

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
  // The console holds the password from the moment it is typed to the end of the run.
  stop_core_dumps();
  const text::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (tty.get() < 0) {
    return tl::unexpected("Password prompt: no terminal to ask for the password on (/dev/tty: " +
                          std::string(std::strerror(errno)) +
                          "); set ZEMBROVA_PASSWORD or the password key instead");
  }
  std::string prompt = "Password for ";
  text::append_visible(prompt, user);
  prompt += ": ";
  std::string password;
  bool read = false;
  if (struct termios modes{}; ::tcgetattr(tty.get(), &modes) == 0) {
    const EchoOff echo_off(tty.get(), modes, prompt);
    read = read_line(tty.get(), password);
  } else {
    text::write_all(tty.get(), prompt);
    read = read_line(tty.get(), password);
  }
  text::write_all(tty.get(), "\n");
  if (!read) {
    return tl::unexpected(std::string("Password prompt: the terminal's input ended before a line"));
  }
  return password;
}

}  // namespace zembrova::console
