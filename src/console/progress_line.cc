#include "console/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "console/figures_text.h"
#include "text/output.h"

namespace zembrova::console {
namespace {

// The first `count` characters of the UTF-8 `text` (all of it when it is shorter).
std::string_view first_characters(std::string_view text, std::size_t count) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A lead byte starts the next character.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && count-- == 0) {
      return text.substr(0, at);
    }
  }
  return text;
}

// Back to the line's start, then clear to its end.
constexpr std::string_view kErase = "\r\x1b[K";

}  // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd) {
  if (winsize size{}; ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    columns_ = size.ws_col;
  }
}

ProgressLine::~ProgressLine() {
  {
    const MutexLock lock(mutex_);
    stopping_ = true;
    erase();
  }
  wake_.notify_all();
  if (ticker_.joinable()) ticker_.join();
}

void ProgressLine::attach(StatementExtras& extras) {
  if (extras.progress == nullptr) extras.progress = &own_progress_;
  progress_ = extras.progress;
  cancelled_ = extras.cancelled;
  extras.waits = this;
  ticker_ = std::thread([this] { tick(); });
}

void ProgressLine::waiting() {
  const MutexLock lock(mutex_);
  waiting_ = true;
  draw_if_due();
}

void ProgressLine::done_waiting() {
  const MutexLock lock(mutex_);
  waiting_ = false;
  erase();
}

void ProgressLine::tick() {
  const MutexLock lock(mutex_);
  while (!stopping_) {
    // The wait unlocks and locks the mutex itself, which the lock above holds around it.
    wake_.wait_for(mutex_, kInterval);
    if (!stopping_ && waiting_) draw_if_due();
  }
}

void ProgressLine::draw_if_due() {
  const std::int64_t micros = progress_->elapsed_micros();
  const auto now = std::chrono::steady_clock::now();
  if (micros < std::chrono::microseconds(kDelay).count()) return;
  if (cancelled_ != nullptr && cancelled_->load()) {
    // The statement is ending: the watcher may write its own line.
    erase();
    return;
  }
  if (drawn_ && now - last_draw_ < kInterval) return;
  const std::string line = progress_text(*progress_, micros, frame_++);
  // One column short of the width, so that the line never wraps; each character of it takes one.
  const std::size_t room = columns_ > 1 ? columns_ - 1 : 1;
  text::write_all(fd_, "\r" + std::string(first_characters(line, room)) + "\x1b[K");
  drawn_ = true;
  last_draw_ = now;
}

void ProgressLine::erase() {
  if (!drawn_) return;
  text::write_all(fd_, kErase);
  drawn_ = false;
}

}  // namespace zembrova::console
