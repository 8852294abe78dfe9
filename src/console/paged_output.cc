#include "console/paged_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "console/cancellation.h"
#include "text/output.h"

namespace zembrova::console {
namespace {

// Standard output is read from its pipe only while less than this waits for the pager, so that a
// pager that reads slowly holds the statement back instead of filling memory.
constexpr std::size_t kPendingLimit = 64 * 1024;


// Reads what the pipe holds onto the end of `bytes`; false at its end.
bool read_some(int fd, std::string& bytes) {
  char buffer[16 * 1024];
  ssize_t got = -1;
  do {
    got = ::read(fd, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return false;
  bytes.append(buffer, static_cast<std::size_t>(got));
  return true;
}

// A frame in the pipe: which stream (1 byte: a PagedOutput::Stream), the length of what follows
// (4 bytes, in the machine's order), the bytes.
constexpr std::size_t kFrameHeader = 5;
// No frame is longer, so that a stream's large write still leaves the relay room to work.
constexpr std::size_t kMaxFrame = 64 * 1024;

void close_if_open(int& fd) {
  if (fd < 0) return;
  ::close(fd);
  fd = -1;
}

}  // namespace

tl::expected<std::unique_ptr<PagedOutput>, std::string> PagedOutput::begin(
    std::string command, std::function<void()> on_stop, bool interrupt_ends_pager) {
  std::unique_ptr<PagedOutput> paged(new PagedOutput());
  paged->interrupt_ends_pager_ = interrupt_ends_pager;
  paged->ended_ = true;  // until the relay runs
  paged->command_ = std::move(command);
  paged->on_stop_ = std::move(on_stop);
  if (winsize size{}; ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    paged->rows_available_ = size.ws_row;
    paged->columns_ = size.ws_col;
  }
  // What was written before goes to the terminal before what the relay writes there.
  std::fflush(stdout);
  std::fflush(stderr);
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return tl::unexpected("could not page the output: " + std::string(std::strerror(errno)));
  }
  paged->pipe_out_ = ends[0];
  {
    // No other thread runs yet; the lock is taken all the same, as for every use of the write end.
    const MutexLock lock(paged->send_mutex_);
    paged->pipe_in_ = ends[1];
  }
  const auto open_stand_in = [&paged](auto write) {
    std::FILE* stream = ::fopencookie(paged.get(), "w", {nullptr, write, nullptr, nullptr});
    // Not buffered: each write is framed at once, so that the streams keep their order.
    if (stream != nullptr) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
  };
  paged->out_ = open_stand_in(&PagedOutput::write_stream<Stream::kOut>);
  paged->err_ = open_stand_in(&PagedOutput::write_stream<Stream::kErr>);
  paged->notices_ = open_stand_in(&PagedOutput::write_stream<Stream::kNotice>);
  int error =
      paged->out_ == nullptr || paged->err_ == nullptr || paged->notices_ == nullptr ? errno : 0;
  if (error == 0) {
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
    for (std::FILE* stream : {paged->out_, paged->err_, paged->notices_}) {
      if (stream != nullptr) std::fclose(stream);
    }
    close_if_open(paged->pipe_out_);
    const MutexLock lock(paged->send_mutex_);
    close_if_open(paged->pipe_in_);
    return tl::unexpected("could not page the output: " + std::string(std::strerror(error)));
  }
  paged->ended_ = false;
  return paged;
}

PagedOutput::~PagedOutput() {
  end();
  if (const int process = pager_process_.exchange(-1); process >= 0) ::close(process);
}

void PagedOutput::end_pager() const {
  const int process = pager_process_.load();
  if (process >= 0) (void)::syscall(SYS_pidfd_send_signal, process, SIGTERM, nullptr, 0);
}

bool PagedOutput::end() {
  if (!ended_) {
    ended_ = true;
    std::fclose(out_);
    std::fclose(err_);
    std::fclose(notices_);
    {
      const MutexLock lock(send_mutex_);
      close_if_open(pipe_in_);  // the relay reads to the pipe's end
    }
    relay_.join();
    if (pager_) pager_->wait();
    text::write_all(STDERR_FILENO, held_errors_);
    held_errors_.clear();
    ::sigaction(SIGPIPE, &saved_sigpipe_, nullptr);
    close_if_open(pipe_out_);
  }
  return mode_ == Mode::kStopped;
}

template <PagedOutput::Stream kStream>
ssize_t PagedOutput::write_stream(void* cookie, const char* data, std::size_t size) {
  return static_cast<PagedOutput*>(cookie)->send(kStream, {data, size}) ? static_cast<ssize_t>(size)
                                                                        : -1;
}

bool PagedOutput::send(Stream stream, std::string_view bytes) {
  const MutexLock lock(send_mutex_);
  if (stopped_ && stream != Stream::kNotice) return false;
  std::string frame;
  while (!bytes.empty()) {
    const auto length = static_cast<std::uint32_t>(std::min(bytes.size(), kMaxFrame));
    char header[kFrameHeader];
    header[0] = static_cast<char>(stream);
    std::memcpy(header + 1, &length, sizeof length);
    frame.assign(header, kFrameHeader);
    frame.append(bytes.substr(0, length));
    if (!text::write_all(pipe_in_, frame)) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

void PagedOutput::relay() {
  while (mode_ != Mode::kStopped && pipe_out_ >= 0) {
    const bool paging = mode_ == Mode::kPaging;
    // A pipe whose reader has gone reports POLLERR on its write end, whatever is asked for: the
    // pager is watched even while nothing waits for it.
    pollfd fds[3] = {
        {paging && to_pager_.size() >= kPendingLimit ? -1 : pipe_out_, POLLIN, 0},
        {paging ? pager_->input() : -1, static_cast<short>(to_pager_.empty() ? 0 : POLLOUT), 0},
        {paging ? pager_->events() : -1, POLLIN, 0}};
    if (::poll(fds, std::size(fds), -1) < 0) {
      if (errno == EINTR) continue;
      stop();  // the output can no longer be relayed
      break;
    }
    // The pager has ended when its shell has, even if a program the shell started still reads.
    if ((fds[1].revents & (POLLERR | POLLHUP)) != 0 ||
        ((fds[2].revents & POLLIN) != 0 && pager_->ended())) {
      stop();
      break;
    }
    if ((fds[1].revents & POLLOUT) != 0) feed_pager();
    if (mode_ == Mode::kStopped || fds[0].revents == 0) continue;
    if (read_some(pipe_out_, arrived_)) {
      take_frames();
    } else {
      close_if_open(pipe_out_);
    }
  }
  if (mode_ == Mode::kHolding) {
    // The whole output fits on the terminal: it goes there as it would have gone to the pager.
    for (const Chunk& chunk : held_) {
      text::write_all(chunk.error ? terminal_.err : terminal_.out, chunk.bytes);
    }
    held_.clear();
  } else if (mode_ == Mode::kPaging) {
    finish_paging();
  }
  // Read to the end all the same: the frames written before the stop and the notices after it
  // are kept for after the pager.
  while (mode_ == Mode::kStopped && pipe_out_ >= 0 && read_some(pipe_out_, arrived_)) {
    take_frames();
  }
}

void PagedOutput::take_frames() {
  std::size_t start = 0;
  while (arrived_.size() - start >= kFrameHeader) {
    std::uint32_t length = 0;
    std::memcpy(&length, arrived_.data() + start + 1, sizeof length);
    if (arrived_.size() - start - kFrameHeader < length) break;
    take(static_cast<Stream>(arrived_[start]),
         std::string_view(arrived_).substr(start + kFrameHeader, length));
    start += kFrameHeader + length;
  }
  arrived_.erase(0, start);
}

void PagedOutput::take(Stream stream, std::string_view bytes) {
  const bool error = stream != Stream::kOut;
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
      text::write_all(error ? terminal_.err : terminal_.out, bytes);
      return;
    case Mode::kStopped:
      if (error) held_errors_ += bytes;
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
      text::write_all(terminal_.err, chunk.bytes);
    } else {
      to_pager_ += chunk.bytes;
    }
  }
  held_.clear();
  auto started =
      Pager::start(command_, terminal_, interrupt_ends_pager_ ? interrupt_notify_fd() : -1);
  if (!started) {
    text::write_all(terminal_.err, started.error() + "\n");
    text::write_all(terminal_.out, to_pager_);
    to_pager_.clear();
    mode_ = Mode::kDirect;
    return;
  }
  pager_ = std::move(*started);
  if (interrupt_ends_pager_) {
    pager_process_.store(static_cast<int>(::syscall(SYS_pidfd_open, pager_->pid(), 0)));
  }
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
    pollfd fds[2] = {{pager_->input(), POLLOUT, 0}, {pager_->events(), POLLIN, 0}};
    if (::poll(fds, std::size(fds), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if ((fds[0].revents & (POLLERR | POLLHUP)) != 0 ||
        ((fds[1].revents & POLLIN) != 0 && pager_->ended())) {
      stop();
      return;
    }
    if ((fds[0].revents & POLLOUT) != 0) feed_pager();
  }
  if (mode_ == Mode::kPaging) pager_->close_input();
}

void PagedOutput::stop() {
  mode_ = Mode::kStopped;
  to_pager_.clear();
  // Before on_stop, whose consequences are not shown: what standard error brought until now is
  // shown after the pager (see relay()).
  stopped_ = true;
  on_stop_();
}

}  // namespace zembrova::console
