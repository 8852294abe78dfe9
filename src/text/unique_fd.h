#pragma once
// The owner of a file descriptor, closed however the code that holds it ends.

#include <unistd.h>

#include <utility>

namespace zembrova::text {

// A file descriptor, closed when its owner ends unless it was released; -1 owns nothing.
class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace zembrova::text
