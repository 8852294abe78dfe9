/*
 * Passes what the console commands ask for on to the session, the output, the entry history and
 * the interrupt channel. Statements go through the session's cancellable scope and hand their
 * outcome back through a captured local, while other blocking work gets a StatementWatch of its
 * own. Without an interrupt channel such work simply runs unwatched.
 */
#include "console/command_adapter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <deque>
#include <iostream>

#include "console/cancellation.h"
#include "console/statement_loop.h"

namespace zembrova::console {

bool CommandAdapter::interruptible(const std::function<void()>& work,
                                   const std::function<void()>& interrupt) {
  if (!extras_.interrupts) {
    work();
    return false;
  }
  StatementWatch watch(*extras_.interrupts, interrupt);
  work();
  // Joins the watcher before the flag is read, so a Ctrl+C that came while work was returning
  // still counts and `interrupt` is no longer running when the caller's locals go away.
  watch.stop();
  return watch.cancelled();
}

bool CommandAdapter::run_file_statement(std::string_view statement) {
  bool finished = false;
  session_.cancellable([&] { finished = session_.execute(statement, false).is_finished(); });
  return finished;
}

void CommandAdapter::run_entry(const std::string& entry) {
  Status outcome = entries_.record(entry);
  // An entry that could not be recorded is not run; its error is printed below like a failed
  // run's.
  if (outcome) {
    session_.cancellable(
        [&] { outcome = console::run_entry(entry, session_, procedures_, output_.messages()); });
  }
  if (!outcome) std::cerr << "Error: " << outcome.error().debug() << std::endl;
}

std::optional<std::string> CommandAdapter::last_entry() const {
  const std::deque<std::string>& history = entries_.history().entries();
  for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
    if (!entry->starts_with('\\')) return *entry;
  }
  return std::nullopt;
}

CommandContext::Measured CommandAdapter::run_measured(std::string_view statement, bool shown) {
  RunOutcome outcome = session_.execute_measured(statement, shown);
  // Read after the run, since the figures describe the statement that has just ended.
  return {.outcome = std::move(outcome), .figures = run_figures(session_.progress())};
}

picture::TerminalView CommandAdapter::terminal_view() {
  if (!terminal_) terminal_ = picture::detect_terminal(STDIN_FILENO, STDOUT_FILENO);
  picture::TerminalView view = *terminal_;
  // The size as it is now: the terminal may have been resized since.
  if (winsize size{}; ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    // A terminal may report 0 for a size it does not know; the detected value then stays, for
    // columns and rows separately.
    view.columns = size.ws_col;
    if (size.ws_row > 0) view.rows = size.ws_row;
  }
  return view;
}

void CommandAdapter::drop_interrupts() {
  if (extras_.interrupts) extras_.interrupts->take();
}

}  // namespace zembrova::console
