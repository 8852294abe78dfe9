#include "console/cancellation.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace zembrova::console {
namespace {

// The write end of the channel's pipe, for the handler; -1 when there is no channel. Atomic (and
// lock-free), so that the handler reads it safely on any thread.
std::atomic<int> interrupt_write_end{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void on_interrupt(int /*signal_number*/) {
  const int saved_errno = errno;
  // Non-blocking: with the pipe full, enough Ctrl+C are waiting already.
  if (const int fd = interrupt_write_end.load(); fd >= 0) (void)!write(fd, "!", 1);
  errno = saved_errno;
}

void close_if_open(int& fd) {
  if (fd < 0) return;
  ::close(fd);
  fd = -1;
}

constexpr std::string_view kHint =
    "the statement has not stopped yet: press Ctrl+C again to end the console\n";

}  // namespace

InterruptChannel::InterruptChannel() {
  sigaction(SIGINT, nullptr, &previous_);
  if (previous_.sa_handler == SIG_IGN) return;
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return;
  read_end_ = ends[0];
  interrupt_write_end.store(ends[1]);
  install();
}

InterruptChannel::~InterruptChannel() {
  if (installed_) sigaction(SIGINT, &previous_, nullptr);
  close_if_open(read_end_);
  if (const int fd = interrupt_write_end.exchange(-1); fd >= 0) ::close(fd);
}

void InterruptChannel::install() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  // A read that the signal interrupts (piped standard input, the history file) goes on.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  installed_ = true;
}

bool InterruptChannel::take() {
  if (read_end_ < 0) return false;
  bool taken = false;
  char buffer[64];
  ssize_t got = 0;
  while ((got = read(read_end_, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) taken = true;
  }
  return taken;
}

InterruptChannel::AsBefore::AsBefore(InterruptChannel& channel) : channel_(channel) {
  if (channel_.installed_) sigaction(SIGINT, &channel_.previous_, nullptr);
}

InterruptChannel::AsBefore::~AsBefore() {
  if (channel_.installed_) channel_.install();
}

int interrupt_notify_fd() { return interrupt_write_end.load(); }

void end_by_signal(int signal_number) {
  // Nothing is flushed, as without a handler: the main thread may hold a stream's lock, blocked
  // on a terminal that takes no output.
  std::signal(signal_number, SIG_DFL);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  raise(signal_number);
  std::_Exit(128 + signal_number);
}

StatementWatch::StatementWatch(InterruptChannel& channel, std::function<void()> cancel)
    : channel_(channel), cancel_(std::move(cancel)) {
  if (channel_.fd() < 0) return;
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  stop_read_ = ends[0];
  stop_write_ = ends[1];
  if (pipe2(ends, O_CLOEXEC) == 0) {
    cancelled_read_ = ends[0];
    cancelled_write_ = ends[1];
  }
  try {
    watcher_ = std::thread([this] { watch(); });
  } catch (const std::system_error&) {
    // No thread to be had: the statement runs unwatched, and its Ctrl+C waits in the channel.
    close_if_open(stop_read_);
    close_if_open(stop_write_);
  }
}

StatementWatch::~StatementWatch() {
  stop();
  close_if_open(cancelled_read_);
  close_if_open(cancelled_write_);
}

void StatementWatch::stop() {
  if (!watcher_.joinable()) return;
  (void)!write(stop_write_, "!", 1);
  watcher_.join();
  close_if_open(stop_read_);
  close_if_open(stop_write_);
}

void StatementWatch::watch() {
  using Clock = std::chrono::steady_clock;
  bool hint_due = false;  // after a first Ctrl+C, until the hint is given
  Clock::time_point hint_at;
  while (true) {
    int timeout = -1;
    if (hint_due) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(hint_at - Clock::now());
      timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
    }
    pollfd fds[2] = {{channel_.fd(), POLLIN, 0}, {stop_read_, POLLIN, 0}};
    const int ready = poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // A Ctrl+C that came with the stop belongs to this watch, so it is looked at first.
    if ((fds[0].revents & POLLIN) != 0 && channel_.take()) {
      if (cancelled_) end_by_interrupt();
      cancelled_ = true;
      if (cancelled_write_ >= 0) (void)!write(cancelled_write_, "!", 1);
      cancel_();
      hint_at = Clock::now() + kHintDelay;
      hint_due = true;
      continue;
    }
    if (fds[1].revents != 0) return;
    if (ready == 0 && hint_due) {
      hint_due = false;
      (void)!write(STDERR_FILENO, kHint.data(), kHint.size());
    }
  }
}

}  // namespace zembrova::console
