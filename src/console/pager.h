#pragma once
// The pager process: a pager command that reads a statement's output from a pipe and shows it on
// the terminal, like a terminal user expects of `less`.

#include <sys/types.h>
#include <termios.h>

#include <array>
#include <csignal>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <tl/expected.hpp>

namespace zembrova::console {

class Pager {
 public:
  // Where the pager shows what it reads: the terminal's descriptors for standard output and
  // standard error.
  struct Terminal {
    int out = -1;
    int err = -1;
  };

  // Starts `command` through /bin/sh -c with its standard input reading a pipe (see input()) and
  // its standard output and error on `terminal`; when LESS is not in the environment, the pager's
  // own environment has LESS=FRX (quit at once when the output fits on one screen, show colours,
  // leave the screen as it is). SIGINT and SIGQUIT, which the terminal sends the pager as well,
  // are ignored until wait(): Ctrl+C belongs to the pager while it runs. The terminal's modes are
  // saved for wait() to restore. Fails, changing nothing, with a message when the pipe or the
  // process cannot be made, or when the command's program cannot be found: its first word, when
  // that is a plain word, is neither a shell builtin or keyword (`exec`, `command`), nor a path to
  // an executable, nor a program on PATH. Whatever else the shell may fail at, it reports itself.
  // With `ignore_interrupt` false (the interactive extras) the console keeps its action of SIGINT,
  // so that Ctrl+C reaches the console as well as the pager.
  static tl::expected<std::unique_ptr<Pager>, std::string> start(const std::string& command,
                                                                 const Terminal& terminal,
                                                                 bool ignore_interrupt = true);

  // Waits for the pager to end (see wait()).
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // The pipe's write end, non-blocking; -1 once closed. A pager that has stopped reading makes
  // it poll POLLERR, and writes to it fail with EPIPE (SIGPIPE must be ignored by the caller).
  int input() const { return input_; }
  // The pager's process id.
  pid_t pid() const { return pid_; }
  // Closes the pipe's write end: the pager reads to its end.
  void close_input();
  // Closes the input, waits for the pager to end, however it ends (a pager killed by SIGKILL
  // cannot restore the terminal itself), then sets the terminal's modes back as they were before
  // it started and restores the actions of SIGINT and SIGQUIT. Only the first call waits.
  void wait();

 private:
  Pager() = default;

  pid_t pid_ = -1;
  int input_ = -1;
  int terminal_ = -1;
  std::optional<termios> terminal_modes_;  // nothing: the modes could not be read
  static constexpr int kIgnored[] = {SIGINT, SIGQUIT};
  using SavedActions = std::array<struct sigaction, std::size(kIgnored)>;
  // Restores the actions changed by start.
  void restore();
  SavedActions saved_actions_{};
  bool interrupt_ignored_ = true;
};

}  // namespace zembrova::console
