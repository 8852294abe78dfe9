#include "console/readline_editor.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// readline.h uses FILE without including <cstdio> itself.
#include <readline/history.h>
#include <readline/readline.h>

#include "console/cancellation.h"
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
volatile sig_atomic_t stop_received = 0;
volatile sig_atomic_t continue_received = 0;
volatile sig_atomic_t ending_signal = 0;  // SIGTERM, SIGHUP or SIGQUIT, once received

// The kernel may run the handler on any thread that does not block the signal, such as one of
// the gRPC threads, and then the reading thread's ppoll is not interrupted. The handler therefore
// also writes a byte to this pipe, which the read polls beside standard input.
int wake_pipe[2] = {-1, -1};

void on_signal(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      interrupt_received = 1;
      break;
    case SIGWINCH:
      resize_received = 1;
      break;
    case SIGTSTP:
      stop_received = 1;
      break;
    case SIGCONT:
      continue_received = 1;
      break;
    default:
      ending_signal = signal_number;
  }
  const int saved_errno = errno;
  if (wake_pipe[1] >= 0) (void)!write(wake_pipe[1], "!", 1);
  errno = saved_errno;
}

// Reads a non-blocking pipe empty; whether it held anything. Nothing for fd -1.
bool drain(int fd) {
  if (fd < 0) return false;
  bool drained = false;
  char buffer[64];
  while (read(fd, buffer, sizeof buffer) > 0) drained = true;
  return drained;
}

void drain_wake_pipe() { (void)drain(wake_pipe[0]); }

void on_line(char* line) {
  pending_read->done = true;
  if (line != nullptr) {
    pending_read->line = line;
    std::free(line);
  }
  // Removing the handler here keeps readline from preparing (and drawing) the next line.
  rl_callback_handler_remove();
}

// Installs the handlers of the signals a read takes care of and keeps those signals blocked
// except inside ppoll, so that a signal arriving between two polls is never missed. A signal
// that was ignored (SIGHUP under nohup, say) stays ignored. Restores the previous handlers and
// mask when the read ends.
class ReadSignals {
 public:
  // Without `handle_interrupt`, SIGINT is left as it is (taken from the interrupt channel).
  explicit ReadSignals(bool handle_interrupt) {
    interrupt_received = 0;
    resize_received = 0;
    stop_received = 0;
    continue_received = 0;
    ending_signal = 0;
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigset_t blocked;
    sigemptyset(&blocked);
    if (!handle_interrupt) handled_[0].number = 0;
    for (Handled& handled : handled_) {
      if (handled.number == 0) continue;
      sigaction(handled.number, nullptr, &handled.old);
      if (handled.number != SIGINT && handled.old.sa_handler == SIG_IGN) continue;
      sigaction(handled.number, &action, nullptr);
      sigaddset(&blocked, handled.number);
    }
    pthread_sigmask(SIG_BLOCK, &blocked, &old_mask_);
    wait_mask_ = old_mask_;
    for (const Handled& handled : handled_) {
      if (handled.number != 0) sigdelset(&wait_mask_, handled.number);
    }
  }
  ~ReadSignals() {
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
    for (const Handled& handled : handled_) {
      if (handled.number != 0) sigaction(handled.number, &handled.old, nullptr);
    }
  }
  ReadSignals(const ReadSignals&) = delete;
  ReadSignals& operator=(const ReadSignals&) = delete;

  const sigset_t* wait_mask() const { return &wait_mask_; }

 private:
  struct Handled {
    int number;  // 0: not handled
    struct sigaction old {};
  };
  Handled handled_[7] = {{SIGINT},  {SIGWINCH}, {SIGTSTP}, {SIGCONT},
                         {SIGTERM}, {SIGHUP},   {SIGQUIT}};
  sigset_t old_mask_{};
  sigset_t wait_mask_{};
};

// Stops the process as the stop key does without a handler, and returns once it is continued.
// (A process group without a shell to continue it is not stopped at all.)
void stop_process() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  struct sigaction handler {};
  sigaction(SIGTSTP, &default_action, &handler);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  raise(SIGTSTP);  // pending while blocked, taken when unblocked
  pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &handler, nullptr);
}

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

// Drops the partly typed line after Ctrl+C and gives the terminal back; a display of the
// console's first draws the line as it stands (after readline's own last drawing, which
// rl_free_line_state makes).
void abandon_line(ReadlineDisplay* display) {
  rl_free_line_state();
  if (display != nullptr) display->finish_line();
  rl_callback_sigcleanup();
  rl_cleanup_after_signal();
  rl_callback_handler_remove();
}

void end_output_line() {
  std::fputc('\n', rl_outstream);
  std::fflush(rl_outstream);
}

// Gives the terminal back to the shell before the process stops.
void suspend_line() {
  rl_echo_signal_char(SIGTSTP);
  rl_cleanup_after_signal();
}

// After the process was continued: the shell may have changed the terminal modes meanwhile, so
// readline's modes are set anew (from the terminal as it is now), and the line is redrawn.
void resume_line() {
  rl_cleanup_after_signal();
  rl_reset_after_signal();
  clear_current_line();
  rl_forced_update_display();
}

// The completer of the editor, for readline's completion functions.
const Completer* active_completer = nullptr;
// The words of the completion in progress, handed out one by one by next_word.
std::vector<std::string> completion_words;
std::size_t next_completion = 0;

char* next_word(const char* /*text*/, int state) {
  if (state == 0) next_completion = 0;
  if (next_completion >= completion_words.size()) return nullptr;
  return strdup(completion_words[next_completion++].c_str());
}

char** attempt_completion(const char* text, int start, int /*end*/) {
  rl_attempted_completion_over = 1;  // no file names unless asked for
  const std::string_view line(rl_line_buffer, static_cast<std::size_t>(rl_end));
  Completer::Completion completion =
      active_completer->complete(line.substr(0, static_cast<std::size_t>(start)), text);
  if (completion.kind == Completer::Kind::kFiles) {
    return rl_completion_matches(text, rl_filename_completion_function);
  }
  rl_completion_append_character = completion.space_after ? ' ' : '\0';
  completion_words = std::move(completion.words);
  return rl_completion_matches(text, next_word);
}

char* word_breaks() {
  return const_cast<char*>(
      Completer::word_breaks(std::string_view(rl_line_buffer, static_cast<std::size_t>(rl_end))));
}

}  // namespace

ReadlineEditor::ReadlineEditor(std::FILE* out, int interrupt_fd, const Completer* completer,
                               LineExtras extras)
    : interrupt_fd_(interrupt_fd) {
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
  active_completer = completer;
  if (completer != nullptr) {
    rl_bind_key('\t', rl_complete);
    rl_inhibit_completion = 0;
    rl_variable_bind("completion-ignore-case", "on");
    rl_attempted_completion_function = attempt_completion;
    rl_completion_word_break_hook = word_breaks;
  } else {
    rl_bind_key('\t', rl_insert);
    rl_inhibit_completion = 1;
  }
  using_history();
  clear_history();
  stifle_history(kHistoryLimit);
  // After the bindings above, which its own replace in part; only on a terminal whose description
  // lets the cursor go up and rows be cleared (not on one readline drives as a dumb one).
  if (extras.any() && rl_get_termcap("up") != nullptr && rl_get_termcap("ce") != nullptr) {
    display_ = std::make_unique<ReadlineDisplay>(extras);
  }
}

ReadlineEditor::~ReadlineEditor() {
  display_.reset();
  clear_history();
  active_completer = nullptr;
}

ReadOutcome ReadlineEditor::read_line(std::string_view prompt) {
  PendingRead pending;
  std::optional<ReadOutcome> failure;
  int ending = 0;
  {
    ReadSignals signals(interrupt_fd_ < 0);
    clear_current_line();
    if (display_) display_->start_afresh();
    pending_read = &pending;
    rl_callback_handler_install(std::string(prompt).c_str(), on_line);
    while (!pending.done && !failure && ending == 0) {
      // An absent descriptor (-1) is skipped by ppoll.
      pollfd fds[3] = {
          {fileno(rl_instream), POLLIN, 0}, {wake_pipe[0], POLLIN, 0}, {interrupt_fd_, POLLIN, 0}};
      int ready = ppoll(fds, 3, nullptr, signals.wait_mask());
      int poll_errno = errno;
      if (wake_pipe[0] >= 0) drain_wake_pipe();
      // Looked at after every poll, whatever it reported: a Ctrl+C typed before the keys that
      // woke the poll has had its handler run by now (on this thread, which does not block
      // SIGINT), and it must be taken before those keys are read.
      if (drain(interrupt_fd_)) interrupt_received = 1;
      if (ending_signal != 0) {
        // The terminal is left as it was found, not in the editor's raw mode.
        ending = ending_signal;
        abandon_line(display_.get());
        end_output_line();
      } else if (interrupt_received) {
        abandon_line(display_.get());
        end_output_line();
        failure = ReadOutcome{ReadOutcome::Kind::kInterrupted, {}};
      } else if (stop_received || continue_received) {
        if (stop_received) {
          if (display_) display_->finish_line();
          suspend_line();
          stop_process();
        }
        stop_received = 0;
        continue_received = 0;
        // The shell may have written below the line meanwhile.
        if (display_) display_->start_afresh();
        resume_line();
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
  }
  if (ending != 0) end_by_signal(ending);
  if (failure) return *failure;
  // Readline itself ends the output line on end of input.
  if (!pending.line) return {ReadOutcome::Kind::kEndOfInput, {}};
  return {ReadOutcome::Kind::kLine, std::move(*pending.line)};
}

// Readline takes its output stream anew at the start of each read.
void ReadlineEditor::draw_on(std::FILE* out) { rl_outstream = out; }

void ReadlineEditor::add_history(std::string_view entry) {
  ::add_history(std::string(entry).c_str());
}

void ReadlineEditor::continue_statement(std::string_view earlier_lines) {
  if (display_) display_->continue_statement(earlier_lines);
}

}  // namespace zembrova::console
