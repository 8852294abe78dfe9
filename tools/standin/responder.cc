/*
 * Serves prepared answers by position: one counter each for logins and logouts, and one position
 * per statement entry and request id. Every call holds the mutex while it reads and advances its
 * position.
 */
#include "responder.h"

#include <algorithm>

namespace zembrova::standin {

Responder::Responder(Scenario scenario)
    : scenario_(std::move(scenario)), entries_(scenario_.statements.size()) {}

// Once the list is used up, its last answer repeats. The list must not be empty.
AnswerPtr Responder::next_of(const std::vector<AnswerPtr>& answers, std::size_t& served) {
  return answers[std::min(served++, answers.size() - 1)];
}

AnswerPtr Responder::login() {
  std::lock_guard lock(mutex_);
  return next_of(scenario_.logins, logins_served_);
}

AnswerPtr Responder::logout() {
  std::lock_guard lock(mutex_);
  return next_of(scenario_.logouts, logouts_served_);
}

AnswerPtr Responder::query(const std::string& statement, const std::string& request_id) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < scenario_.statements.size(); ++i) {
    const StatementEntry& entry = scenario_.statements[i];
    if (!entry.matches(statement)) continue;
    auto& runs = entries_[i].runs;
    auto [run, is_new] = runs.try_emplace(request_id);
    // The new run is already in the map, hence the - 1. With two executions, the first request id
    // gets 0, the second 1, and every later one 1 again.
    if (is_new) run->second.execution = std::min(runs.size() - 1, entry.executions.size() - 1);
    return entry.executions[run->second.execution].batch(run->second.next_batch++);
  }
  auto unknown = std::make_shared<Answer>();
  unknown->kind = Answer::Kind::kError;
  unknown->code = 3;  // INVALID_ARGUMENT
  unknown->message = "unknown statement: " + statement;
  return unknown;
}

}  // namespace zembrova::standin
