#pragma once
// Children's exit statuses kept for waitpid: a process started with SIGCHLD ignored (some
// parents leave it so) has its children reaped unseen, and waitpid then fails instead of giving
// their status.

#include <signal.h>

namespace zembrova::text {

// While one exists, a SIGCHLD that was ignored has its default action (a handler that was
// installed, such as the pager's, stays as it is).
class ChildStatusKept {
 public:
  ChildStatusKept() {
    ::sigaction(SIGCHLD, nullptr, &before_);
    if (before_.sa_handler != SIG_IGN || (before_.sa_flags & SA_SIGINFO) != 0) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    changed_ = ::sigaction(SIGCHLD, &action, nullptr) == 0;
  }
  ~ChildStatusKept() {
    if (changed_) ::sigaction(SIGCHLD, &before_, nullptr);
  }
  ChildStatusKept(const ChildStatusKept&) = delete;
  ChildStatusKept& operator=(const ChildStatusKept&) = delete;

 private:
  struct sigaction before_ {};
  bool changed_ = false;
};

}  // namespace zembrova::text
