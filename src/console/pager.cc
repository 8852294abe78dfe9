#include "console/pager.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "console/cancellation.h"
#include "console/pager_command.h"

namespace zembrova::console {
namespace {

// For the signal handlers, which may run on any thread; one pager runs at a time. Atomic (and
// lock-free), so that a handler reads them safely.
std::atomic<int> child_events{-1};     // the write end of the running pager's event pipe
std::atomic<pid_t> running_group{0};   // the running pager's group, 0 for none
std::atomic<int> ending_terminal{-1};  // the terminal SIGTERM and SIGHUP give back
termios ending_modes{};                // its modes, written before ending_terminal is set
std::atomic<bool> ending_has_modes{false};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void on_child(int /*signal_number*/) {
  const int saved_errno = errno;
  if (const int fd = child_events.load(); fd >= 0) (void)!::write(fd, "!", 1);
  errno = saved_errno;
}

// Makes `group` the terminal's foreground. Asked from the background, which SIGTTOU would stop,
// so it is blocked meanwhile. Safe in a signal handler.
void set_foreground(int terminal, pid_t group) {
  sigset_t ttou;
  sigset_t before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &before);
  (void)::tcsetpgrp(terminal, group);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// SIGTERM or SIGHUP while a pager runs: the pager's group is ended and waited for (it holds the
// terminal, and a pager left running would go on reading the keys after the console), the
// terminal is given back as it was, and the signal ends the console as it would have.
void on_ending_signal(int signal_number) {
  if (const pid_t group = running_group.exchange(0); group > 0) {
    ::kill(-group, SIGTERM);
    ::kill(-group, SIGCONT);
    while (::waitpid(-group, nullptr, 0) > 0 || errno == EINTR) {
    }
  }
  if (const int terminal = ending_terminal.load(); terminal >= 0) {
    set_foreground(terminal, ::getpgrp());
    if (ending_has_modes.load()) ::tcsetattr(terminal, TCSANOW, &ending_modes);
  }
  end_by_signal(signal_number);
}

// The descriptor the interrupt forwarder writes to.
constexpr int kForwardFd = 3;

void forward_interrupt(int /*signal_number*/) { (void)!::write(kForwardFd, "!", 1); }

// Starts the leader of a new process group, for the pager to join, that writes a byte to
// `notify` for each SIGINT the group gets: with the group in the terminal's foreground, the
// console does not get Ctrl+C itself. Made before the pager, so that no Ctrl+C the pager gets
// goes unheard. SIGTERM (which ends the group) ends it. Made without running the fork handlers
// of the console's libraries; the child makes only calls that are safe after a fork. Returns the
// group, or -1.
pid_t start_interrupt_forwarder(int notify) {
  const pid_t forwarder = ::_Fork();
  if (forwarder < 0) return -1;
  if (forwarder > 0) {
    // Also here, so that the group exists once this returns.
    ::setpgid(forwarder, forwarder);
    return forwarder;
  }
  ::setpgid(0, 0);
  // Nothing else the console has open stays open: the pager's pipe above all, whose end the
  // pager must see.
  if (::dup2(notify, kForwardFd) < 0) ::_exit(0);
  ::close_range(kForwardFd + 1, ~0U, 0);
  ::close(STDIN_FILENO);
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    action.sa_handler = signal_number == SIGINT    ? forward_interrupt
                        : signal_number == SIGQUIT ? SIG_IGN
                                                   : SIG_DFL;
    ::sigaction(signal_number, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  while (true) ::pause();
}

// Whether a shell with job control looks after the console's process group: its parent is in
// another group of the same session. Without one (the group is orphaned) the stop key stops
// nothing.
bool has_job_control() {
  const pid_t parent = ::getppid();
  return ::getsid(parent) == ::getsid(0) && ::getpgid(parent) != ::getpgrp();
}

void drain(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

void close_if_open(int& fd) {
  if (fd < 0) return;
  ::close(fd);
  fd = -1;
}

std::string failure(std::string_view command, std::string_view reason) {
  return "could not start the pager \"" + std::string(command) + "\": " + std::string(reason);
}

}  // namespace

tl::expected<std::unique_ptr<Pager>, std::string> Pager::start(const std::string& command,
                                                               const Terminal& terminal,
                                                               int interrupt_notify) {
  if (!pager_program_found(command)) return tl::unexpected(failure(command, "command not found"));
  int pipe_ends[2];
  int event_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    return tl::unexpected(failure(command, std::strerror(errno)));
  }
  if (::pipe2(event_ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);
    return tl::unexpected(failure(command, std::strerror(error)));
  }
  // The console's end never blocks, so that whoever feeds the pager can watch it meanwhile.
  ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
  std::unique_ptr<Pager> pager(new Pager());
  pager->input_ = pipe_ends[1];
  pager->events_[0] = event_ends[0];
  pager->events_[1] = event_ends[1];
  pager->terminal_ = terminal.out;
  if (termios modes{}; ::tcgetattr(terminal.out, &modes) == 0) pager->terminal_modes_ = modes;
  const bool foreground = ::tcgetpgrp(terminal.out) == ::getpgrp();
  if (foreground && pager->terminal_modes_ && !has_job_control()) {
    // The pager's group is not orphaned as the console's is: the stop key would stop it with no
    // shell to continue it. As it did before the pager started, the key stops nothing.
    termios modes = *pager->terminal_modes_;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    ::tcsetattr(terminal.out, TCSANOW, &modes);
  }
  // The processes the pager's shell leaves behind when it ends come to the console, which can
  // then wait for them.
  int subreaper = 0;
  if (::prctl(PR_GET_CHILD_SUBREAPER, &subreaper) == 0 && subreaper == 0) {
    pager->subreaper_set_ = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
  }
  child_events.store(event_ends[1]);
  if (pager->terminal_modes_) {
    ending_modes = *pager->terminal_modes_;
    ending_has_modes.store(true);
  }
  ending_terminal.store(terminal.out);
  // Set before the pager exists, so that no Ctrl+C can end the console in between; the pager
  // starts with the default actions.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (std::size_t i = 0; i < std::size(kHandled); ++i) {
    const int signal_number = kHandled[i];
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    switch (signal_number) {
      case SIGINT:
      case SIGQUIT:
        sigaddset(&defaults, signal_number);
        if (signal_number == SIGINT && interrupt_notify >= 0) continue;
        action.sa_handler = SIG_IGN;
        break;
      case SIGCHLD:
        action.sa_handler = on_child;
        break;
      default: {
        // A signal the console was started with ignored stays ignored.
        struct sigaction current {};
        ::sigaction(signal_number, nullptr, &current);
        if (current.sa_handler == SIG_IGN) continue;
        action.sa_handler = on_ending_signal;
        // The other ending signal waits until the first has ended the pager.
        sigaddset(&action.sa_mask, SIGTERM);
        sigaddset(&action.sa_mask, SIGHUP);
      }
    }
    pager->changed_[i] = ::sigaction(signal_number, &action, &pager->saved_actions_[i]) == 0;
  }
  // Without a forwarder the console does not hear of a Ctrl+C; the pager still does.
  const pid_t forwarder =
      foreground && interrupt_notify >= 0 ? start_interrupt_forwarder(interrupt_notify) : -1;
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, std::max<pid_t>(forwarder, 0));
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal.out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal.err, STDERR_FILENO);
  // Done by the child before the command runs, so that the pager never reads the terminal from
  // the background.
  if (foreground) posix_spawn_file_actions_addtcsetpgrp_np(&actions, terminal.out);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  std::vector<char*> environment = pager_environment();
  const int spawned = ::posix_spawn(&pager->pid_, "/bin/sh", &actions, &attributes,
                                    const_cast<char* const*>(argv), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  if (spawned != 0) {
    pager->pid_ = -1;
    if (forwarder > 0) {
      ::kill(forwarder, SIGKILL);
      ::waitpid(forwarder, nullptr, 0);
    }
    pager->terminal_modes_.reset();
    return tl::unexpected(failure(command, std::strerror(spawned)));  // ~Pager undoes the rest
  }
  pager->group_ = forwarder > 0 ? forwarder : pager->pid_;
  pager->foreground_ = foreground;
  running_group.store(pager->group_);
  return pager;
}

Pager::~Pager() { wait(); }

void Pager::close_input() {
  if (input_ < 0) return;
  ::close(input_);
  input_ = -1;
}

bool Pager::ended() {
  drain(events_[0]);
  return watch(false);
}

bool Pager::watch(bool block) {
  while (!ended_) {
    // WNOWAIT: the shell stays a member of its group until the group is ended, so that its
    // number cannot be taken by another process meanwhile.
    siginfo_t info{};
    const int options = WEXITED | WSTOPPED | WNOWAIT | (block ? 0 : WNOHANG);
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, options) != 0) {
      if (errno == EINTR) continue;
      ended_ = true;  // not a child any more: nothing is left to wait for
      break;
    }
    if (info.si_pid == 0) return false;
    if (info.si_code != CLD_STOPPED && info.si_code != CLD_TRAPPED) {
      ended_ = true;
      break;
    }
    // Taken, so that the same stop is not seen again.
    (void)::waitid(P_PID, static_cast<id_t>(pid_), &info, WSTOPPED | WNOHANG);
    stop_with_pager();
  }
  return true;
}

void Pager::stop_with_pager() {
  // As the stop key would have stopped the console with the pager in its group. The terminal is
  // left as it is: a shell with job control takes it back itself, and the pager may not have
  // stopped yet (less cleans up the screen and stops itself a moment after its shell has
  // stopped), which it does in the background then. An ignored SIGTSTP stays ignored, and a
  // process group without a shell to continue it is not stopped.
  struct sigaction stop {};
  struct sigaction before {};
  ::sigaction(SIGTSTP, nullptr, &before);
  if (before.sa_handler != SIG_IGN) {
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, nullptr);
    sigset_t tstp;
    sigset_t mask;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &tstp, &mask);
    ::raise(SIGTSTP);  // returns once the console is continued
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(SIGTSTP, &before, nullptr);
  }
  // The shell that continued the console gave it the terminal.
  if (foreground_) set_foreground(terminal_, group_);
  ::kill(-group_, SIGCONT);
}

void Pager::end_group() {
  // The shell is a member still (and so is the forwarder), so the group exists and is the
  // pager's.
  ::kill(-group_, SIGTERM);
  ::kill(-group_, SIGCONT);  // a stopped process acts on SIGTERM once continued
  running_group.store(0);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point kill_at = Clock::now() + std::chrono::milliseconds(kGraceMilliseconds);
  bool killed = false;
  while (true) {
    const pid_t reaped = ::waitpid(-group_, nullptr, WNOHANG);
    if (reaped > 0 || (reaped < 0 && errno == EINTR)) continue;
    if (reaped < 0) break;  // ECHILD: the group has ended
    int timeout = -1;
    if (!killed) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(kill_at - Clock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }
    pollfd events{events_[0], POLLIN, 0};
    if (::poll(&events, 1, timeout) == 0 && !killed) {
      ::kill(-group_, SIGKILL);
      killed = true;
    }
    drain(events_[0]);
  }
  pid_ = -1;
  group_ = -1;
}

void Pager::wait() {
  close_input();
  if (terminal_ < 0) return;
  if (pid_ >= 0) {
    watch(true);
    end_group();
  }
  if (foreground_) set_foreground(terminal_, ::getpgrp());
  if (terminal_modes_) ::tcsetattr(terminal_, TCSANOW, &*terminal_modes_);
  restore();
  terminal_ = -1;
}

void Pager::restore() {
  running_group.store(0);
  for (std::size_t i = 0; i < std::size(kHandled); ++i) {
    if (changed_[i]) ::sigaction(kHandled[i], &saved_actions_[i], nullptr);
  }
  ending_terminal.store(-1);
  ending_has_modes.store(false);
  child_events.store(-1);
  close_if_open(events_[0]);
  close_if_open(events_[1]);
  if (subreaper_set_) ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  subreaper_set_ = false;
}

}  // namespace zembrova::console
