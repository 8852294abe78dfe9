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
  // How long the processes left in the pager's group after its shell has ended get to end on
  // SIGTERM before they are killed.
  static constexpr int kGraceMilliseconds = 2000;

  // Starts `command` through /bin/sh -c with its standard input reading a pipe (see input()) and
  // its standard output and error on `terminal`; when LESS is not in the environment, the pager's
  // own environment has LESS=FRX (quit at once when the output fits on one screen, show colours,
  // leave the screen as it is). The shell runs in a process group of its own, which holds
  // everything the pager starts, so that the pager is ended whole (see wait()). When the console
  // has the terminal's foreground, that group gets it: the pager reads the keys (a pager in the
  // background that reads the terminal would be stopped by SIGTTIN), and the keys' signals
  // (Ctrl+C, Ctrl+Z) go to the pager alone; without a shell with job control to continue it,
  // the stop key is switched off meanwhile, as it stops nothing in the console's group. SIGINT and
  // SIGQUIT are ignored until wait() all the same, for a console that keeps the foreground. SIGTERM
  // and SIGHUP to the console end the pager's group, wait for it, give the terminal back as it was,
  // and then end the console by the signal as before. The terminal's modes are saved for wait() to
  // restore. Fails, changing nothing, with a message when the pipe or the process cannot be made,
  // or when the command's program cannot be found (see pager_program_found). Whatever else the
  // shell may fail at, it reports itself. With an `interrupt_notify` descriptor (the interactive
  // extras) the console keeps its action of SIGINT, and a process of the pager's group writes a
  // byte there for each Ctrl+C the group gets, so that Ctrl+C reaches the console as well as the
  // pager.
  static tl::expected<std::unique_ptr<Pager>, std::string> start(const std::string& command,
                                                                 const Terminal& terminal,
                                                                 int interrupt_notify = -1);

  // Waits for the pager to end (see wait()).
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // The pipe's write end, non-blocking; -1 once closed. A pager that has stopped reading makes
  // it poll POLLERR, and writes to it fail with EPIPE (SIGPIPE must be ignored by the caller).
  int input() const { return input_; }
  // The pager's process id (its shell's).
  pid_t pid() const { return pid_; }
  // Readable when the pager's shell may have ended or stopped; then ask ended().
  int events() const { return events_[0]; }
  // Whether the pager's shell has ended, without waiting. A pager stopped by Ctrl+Z stops the
  // console too (a shell sees the console's job stopped); once the console is continued, the
  // pager gets the foreground back and is continued, and this returns false.
  bool ended();
  // Closes the pipe's write end: the pager reads to its end.
  void close_input();
  // Closes the input, waits for the pager's shell to end, however it ends (a pager killed by
  // SIGKILL cannot restore the terminal itself), and then for the rest of its group: what is
  // left (a program the shell started, a program of its own in the background) gets SIGTERM,
  // and SIGKILL when it has not ended kGraceMilliseconds later. Then the console takes the
  // terminal's foreground back, sets the terminal's modes back as they were before the pager
  // started and restores the signals' actions. Only the first call waits.
  void wait();

 private:
  Pager() = default;
  // Waits (when `block`) for the shell to end or stop; whether it has ended. A stop is handled
  // as ended() says.
  bool watch(bool block);
  // The shell has stopped: stops the console, and once continued, continues the pager.
  void stop_with_pager();
  // Ends what is left of the group once the shell has ended, and waits for it.
  void end_group();
  // Restores the actions changed by start and what start set up for the signals.
  void restore();

  pid_t pid_ = -1;    // the pager's shell
  pid_t group_ = -1;  // its process group: the shell's, or the interrupt forwarder's
  int input_ = -1;
  int terminal_ = -1;
  bool foreground_ = false;  // the pager's group was given the terminal's foreground
  bool ended_ = false;       // the shell has ended (it is not reaped before the group is)
  bool subreaper_set_ = false;
  int events_[2] = {-1, -1};               // SIGCHLD writes a byte into the pipe
  std::optional<termios> terminal_modes_;  // nothing: the modes could not be read
  static constexpr int kHandled[] = {SIGINT, SIGQUIT, SIGCHLD, SIGTERM, SIGHUP};
  using SavedActions = std::array<struct sigaction, std::size(kHandled)>;
  SavedActions saved_actions_{};
  std::array<bool, std::size(kHandled)> changed_{};
};

}  // namespace zembrova::console
