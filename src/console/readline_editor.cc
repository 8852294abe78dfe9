#include "console/readline_editor.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// readline.h uses FILE without including <cstdio> itself.
#include <readline/history.h>
#include <readline/readline.h>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

constexpr int kHistoryLimit = 100;

// Readline's callback interface hands the finished line to a plain function; the read in
// progress collects it here.
struct PendingRead {
  bool done = false;
  std::optional<std::string> line;  // nothing: end of input
};
PendingRead* pending_read = nullptr;

volatile sig_atomic_t interrupt_received = 0;
volatile sig_atomic_t resize_received = 0;

// The kernel may run the handler on any thread that does not block the signal, such as one of
// the gRPC threads, and then the reading thread's ppoll is not interrupted. The handler therefore
// also writes a byte to this pipe, which the read polls beside standard input.
int wake_pipe[2] = {-1, -1};

void on_signal(int signal_number) {
  if (signal_number == SIGINT) interrupt_received = 1;
  if (signal_number == SIGWINCH) resize_received = 1;
  const int saved_errno = errno;
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], "!", 1);
  errno = saved_errno;
}

void drain_wake_pipe() {
  char buffer[64];
  while (read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

void on_line(char* line) {
  pending_read->done = true;
  if (line != nullptr) {
    pending_read->line = line;
    std::free(line);
  }
  // Removing the handler here keeps readline from preparing (and drawing) the next line.
  rl_callback_handler_remove();
}

// Installs the SIGINT and SIGWINCH handlers for one read and keeps both signals blocked except
// inside ppoll, so that a signal arriving between two polls is never missed. Restores the
// previous handlers and mask when the read ends.
class ReadSignals {
 public:
  ReadSignals() {
    interrupt_received = 0;
    resize_received = 0;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &old_interrupt_);
    sigaction(SIGWINCH, &action, &old_resize_);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGWINCH);
    sigprocmask(SIG_BLOCK, &blocked, &old_mask_);
    wait_mask_ = old_mask_;
    sigdelset(&wait_mask_, SIGINT);
    sigdelset(&wait_mask_, SIGWINCH);
  }
  ~ReadSignals() {
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    sigaction(SIGINT, &old_interrupt_, nullptr);
    sigaction(SIGWINCH, &old_resize_, nullptr);
  }
  ReadSignals(const ReadSignals&) = delete;
  ReadSignals& operator=(const ReadSignals&) = delete;

  const sigset_t* wait_mask() const { return &wait_mask_; }

 private:
  struct sigaction old_interrupt_ {};
  struct sigaction old_resize_ {};
  sigset_t old_mask_{};
  sigset_t wait_mask_{};
};

// Readline draws its prompt assuming the cursor is in the first column; the status prompt
// printed just before would throw its line-wrapping off. Returning to the first column and
// clearing the line (where the terminal can) makes the editor prompt replace the status prompt.
void clear_current_line() {
  const char* clear_to_end = rl_get_termcap("ce");
  if (clear_to_end == nullptr) return;
  std::fputc('\r', rl_outstream);
  std::fputs(clear_to_end, rl_outstream);
  std::fflush(rl_outstream);
}

// Drops the partly typed line after Ctrl+C and gives the terminal back.
void abandon_line() {
  rl_free_line_state();
  rl_callback_sigcleanup();
  rl_cleanup_after_signal();
  rl_callback_handler_remove();
}

void end_output_line() {
  std::fputc('\n', rl_outstream);
  std::fflush(rl_outstream);
}

}  // namespace

ReadlineEditor::ReadlineEditor(std::FILE* out) {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wake_pipe[0] = wake_pipe[1] = -1;  // then only the reading thread's own ppoll wakes it
  }
  rl_readline_name = "zembrova";
  rl_instream = stdin;
  rl_outstream = out;
  // Signals are handled by read_line itself, and LINES/COLUMNS stay as the user set them.
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  rl_change_environment = 0;
  rl_initialize();
  // Set after rl_initialize so that neither the terminal type (readline turns bracketed paste
  // off on some terminals) nor an init file can change them.
  rl_variable_bind("editing-mode", "emacs");
  rl_variable_bind("enable-bracketed-paste", "on");
  rl_variable_bind("enable-active-region", "off");
  // Edits made to a recalled entry are undone once the line is accepted, so readline's list
  // stays equal to the console's history.
  rl_variable_bind("revert-all-at-newline", "on");
  rl_bind_key('\t', rl_insert);
  rl_inhibit_completion = 1;
  using_history();
  clear_history();
  stifle_history(kHistoryLimit);
}

ReadlineEditor::~ReadlineEditor() { clear_history(); }

ReadOutcome ReadlineEditor::read_line(std::string_view prompt) {
  ReadSignals signals;
  clear_current_line();
  PendingRead pending;
  pending_read = &pending;
  rl_callback_handler_install(std::string(prompt).c_str(), on_line);
  std::optional<ReadOutcome> failure;
  while (!pending.done && !failure) {
    pollfd fds[2] = {{fileno(rl_instream), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int ready = ppoll(fds, wake_pipe[0] >= 0 ? 2 : 1, nullptr, signals.wait_mask());
    int poll_errno = errno;
    if (wake_pipe[0] >= 0) drain_wake_pipe();
    if (interrupt_received) {
      abandon_line();
      end_output_line();
      failure = ReadOutcome{ReadOutcome::Kind::kInterrupted, {}};
    } else if (resize_received) {
      resize_received = 0;
      rl_resize_terminal();
    } else if (ready < 0 && poll_errno != EINTR) {
      rl_callback_handler_remove();
      end_output_line();
      failure = ReadOutcome{ReadOutcome::Kind::kError,
                            "Io(" + text::debug_quote(std::strerror(poll_errno)) + ")"};
    } else if (ready > 0 && fds[0].revents != 0) {
      rl_callback_read_char();
    }
  }
  pending_read = nullptr;
  if (failure) return *failure;
  // Readline itself ends the output line on end of input.
  if (!pending.line) return {ReadOutcome::Kind::kEndOfInput, {}};
  return {ReadOutcome::Kind::kLine, std::move(*pending.line)};
}

void ReadlineEditor::add_history(std::string_view entry) {
  ::add_history(std::string(entry).c_str());
}

}  // namespace zembrova::console
