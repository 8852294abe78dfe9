#pragma once
// Holding SIGPIPE back from a thread while it writes to a pipe or socket whose reader may have
// gone: the write then fails with EPIPE, an error the caller can report, instead of the signal
// ending the process.

#include <pthread.h>
#include <signal.h>

#include <cerrno>

namespace zembrova::text {

// Holds SIGPIPE back from the calling thread while it lives. A SIGPIPE raised meanwhile (a
// write's, which goes to the writing thread) is taken before the signal is let through again.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  // Leaves errno as it was, so that the error of the write just made is still there to read.
  ~SigpipeHeld() {
    const int saved_errno = errno;
    const timespec now{0, 0};
    while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    errno = saved_errno;
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_;
  sigset_t before_;
};

}  // namespace zembrova::text
