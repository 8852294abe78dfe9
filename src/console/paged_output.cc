#include "console/paged_output.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace zembrova::console {
namespace {

// Standard output is read from its pipe only while less than this waits for the pager, so that a
// pager that reads slowly holds the statement back instead of filling memory.
constexpr std::size_t kPendingLimit = 64 * 1024;

// Writes all of `bytes`, as far as the descriptor takes them: a terminal that has gone is no
// reason to stop relaying.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Reads what the pipe holds into `bytes`; false at its end.
bool read_some(int fd, std::string& bytes) {
  char buffer[16 * 1024];
  ssize_t got = -1;
  do {
    got = ::read(fd, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  bytes.assign(buffer, static_cast<std::size_t>(got));
  return true;
}

void close_if_open(int& fd) {
  if (fd < 0) return;
  ::close(fd);
  fd = -1;
}

}  // namespace

tl::expected<std::unique_ptr<PagedOutput>, std::string> PagedOutput::begin(
    std::string command, std::function<void()> on_stop) {
  std::unique_ptr<PagedOutput> paged(new PagedOutput());
  paged->ended_ = true;  // until standard output and error point at the pipes
  paged->command_ = std::move(command);
  paged->on_stop_ = std::move(on_stop);
  if (winsize size{}; ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    paged->rows_available_ = size.ws_row;
    paged->columns_ = size.ws_col;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  Pager::Terminal& terminal = paged->terminal_;
  int out_ends[2] = {-1, -1};
  int err_ends[2] = {-1, -1};
  terminal.out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  terminal.err = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  int error = 0;
  if (terminal.out < 0 || terminal.err < 0 || ::pipe2(out_ends, O_CLOEXEC) != 0 ||
      ::pipe2(err_ends, O_CLOEXEC) != 0) {
    error = errno;
  } else {
    paged->out_pipe_ = out_ends[0];
    paged->err_pipe_ = err_ends[0];
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &paged->saved_sigpipe_);
    try {
      paged->relay_ = std::thread([raw = paged.get()] { raw->relay(); });
    } catch (const std::system_error& failed) {
      ::sigaction(SIGPIPE, &paged->saved_sigpipe_, nullptr);
      error = failed.code().value();
    }
  }
  if (error != 0) {
    for (int* fd :
         {&terminal.out, &terminal.err, &out_ends[0], &out_ends[1], &err_ends[0], &err_ends[1]}) {
      close_if_open(*fd);
    }
    return tl::unexpected("could not page the output: " + std::string(std::strerror(error)));
  }
  // The pipes' write ends now live on as standard output and error alone, so that pointing these
  // back at the terminal ends the pipes.
  ::dup2(out_ends[1], STDOUT_FILENO);
  ::dup2(err_ends[1], STDERR_FILENO);
  ::close(out_ends[1]);
  ::close(err_ends[1]);
  paged->ended_ = false;
  return paged;
}

PagedOutput::~PagedOutput() { end(); }

bool PagedOutput::end() {
  if (!ended_) {
    ended_ = true;
    // Output that the pipe no longer takes (the pager stopped reading) is dropped, not written
    // to the terminal later.
    if (std::fflush(stdout) != 0) __fpurge(stdout);
    if (std::fflush(stderr) != 0) __fpurge(stderr);
    ::dup2(terminal_.out, STDOUT_FILENO);
    ::dup2(terminal_.err, STDERR_FILENO);
    std::clearerr(stdout);
    std::clearerr(stderr);
    relay_.join();
    if (pager_) pager_->wait();
    write_all(STDERR_FILENO, held_errors_);
    held_errors_.clear();
    ::sigaction(SIGPIPE, &saved_sigpipe_, nullptr);
    for (int* fd : {&terminal_.out, &terminal_.err, &out_pipe_, &err_pipe_}) close_if_open(*fd);
  }
  return mode_ == Mode::kStopped;
}

void PagedOutput::relay() {
  std::string bytes;
  while (mode_ != Mode::kStopped && (out_pipe_ >= 0 || err_pipe_ >= 0)) {
    const bool paging = mode_ == Mode::kPaging;
    // A pipe whose reader has gone reports POLLERR on its write end, whatever is asked for: the
    // pager is watched even while nothing waits for it.
    pollfd fds[3] = {
        {paging && to_pager_.size() >= kPendingLimit ? -1 : out_pipe_, POLLIN, 0},
        {err_pipe_, POLLIN, 0},
        {paging ? pager_->input() : -1, static_cast<short>(to_pager_.empty() ? 0 : POLLOUT), 0}};
    if (::poll(fds, std::size(fds), -1) < 0) {
      if (errno == EINTR) continue;
      stop();  // the output can no longer be relayed
      break;
    }
    if ((fds[2].revents & (POLLERR | POLLHUP)) != 0) {
      stop();
      break;
    }
    if ((fds[2].revents & POLLOUT) != 0) feed_pager();
    for (int i = 0; i < 2 && mode_ != Mode::kStopped; ++i) {
      if (fds[i].revents == 0) continue;
      int& pipe = i == 0 ? out_pipe_ : err_pipe_;
      if (read_some(pipe, bytes)) {
        take(i == 1, bytes);
      } else {
        close_if_open(pipe);
      }
    }
  }
  if (mode_ == Mode::kHolding) {
    // The whole output fits on the terminal: it goes there as it would have gone to the pager.
    for (const Chunk& chunk : held_)
      write_all(chunk.error ? terminal_.err : terminal_.out, chunk.bytes);
    held_.clear();
  } else if (mode_ == Mode::kPaging) {
    finish_paging();
  }
}

void PagedOutput::take(bool error, std::string_view bytes) {
  switch (mode_) {
    case Mode::kHolding:
      if (!held_.empty() && held_.back().error == error) {
        held_.back().bytes += bytes;
      } else {
        held_.push_back(Chunk{error, std::string(bytes)});
      }
      count_rows(bytes);
      if (rows_ + (column_ > 0 ? 1 : 0) > rows_available_) start_pager();
      return;
    case Mode::kPaging:
      (error ? held_errors_ : to_pager_) += bytes;
      if (!error) feed_pager();
      return;
    case Mode::kDirect:
      write_all(error ? terminal_.err : terminal_.out, bytes);
      return;
    case Mode::kStopped:
      return;
  }
}

void PagedOutput::count_rows(std::string_view bytes) {
  for (const char c : bytes) {
    if (c == '\n') {
      ++rows_;
      column_ = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++column_ > columns_ &&
               columns_ > 0) {
      // A line wider than the terminal wraps (each character counted one column wide).
      ++rows_;
      column_ = 1;
    }
  }
}

void PagedOutput::start_pager() {
  // What standard error brought so far shows above the pager; standard output goes to it.
  for (Chunk& chunk : held_) {
    if (chunk.error) {
      write_all(terminal_.err, chunk.bytes);
    } else {
      to_pager_ += chunk.bytes;
    }
  }
  held_.clear();
  auto started = Pager::start(command_, terminal_);
  if (!started) {
    write_all(terminal_.err, started.error() + "\n");
    write_all(terminal_.out, to_pager_);
    to_pager_.clear();
    mode_ = Mode::kDirect;
    return;
  }
  pager_ = std::move(*started);
  mode_ = Mode::kPaging;
  feed_pager();
}

void PagedOutput::feed_pager() {
  while (!to_pager_.empty()) {
    const ssize_t written = ::write(pager_->input(), to_pager_.data(), to_pager_.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      if (errno != EAGAIN) stop();  // EPIPE: the pager stopped reading
      return;
    }
    to_pager_.erase(0, static_cast<std::size_t>(written));
  }
}

void PagedOutput::finish_paging() {
  while (mode_ == Mode::kPaging && !to_pager_.empty()) {
    pollfd fd{pager_->input(), POLLOUT, 0};
    if (::poll(&fd, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((fd.revents & (POLLERR | POLLHUP)) != 0) {
      stop();
      return;
    }
    feed_pager();
  }
  if (mode_ == Mode::kPaging) pager_->close_input();
}

void PagedOutput::stop() {
  mode_ = Mode::kStopped;
  to_pager_.clear();
  on_stop_();
  // What standard error holds already was written before the pager ended: it is shown after it.
  std::string bytes;
  pollfd pending{err_pipe_, POLLIN, 0};
  while (err_pipe_ >= 0 && ::poll(&pending, 1, 0) > 0 && read_some(err_pipe_, bytes)) {
    held_errors_ += bytes;
  }
  // Writes to the pipes fail from now on: the statement stops printing, and what it still
  // reports on standard error is not shown.
  close_if_open(out_pipe_);
  close_if_open(err_pipe_);
}

}  // namespace zembrova::console
