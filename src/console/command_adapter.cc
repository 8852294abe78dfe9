#include "console/command_adapter.h"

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
  return {.outcome = std::move(outcome), .figures = run_figures(session_.progress())};
}

void CommandAdapter::drop_interrupts() {
  if (extras_.interrupts) extras_.interrupts->take();
}

}  // namespace zembrova::console
