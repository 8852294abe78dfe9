#pragma once
// Responder: picks the scenario's answer to each call, keeping track of how many logins and
// logouts have been answered and which execution and batch each statement run has reached.
// Safe to call from several threads.

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scenario.h"

namespace zembrova::standin {

class Responder {
 public:
  explicit Responder(Scenario scenario);

  // The answer to the next Login or Logout call.
  AnswerPtr login();
  AnswerPtr logout();
  // The answer to a Query call: the next batch of the execution that `request_id` runs of the
  // first entry matching `statement`; gRPC status 3 "unknown statement: ..." when none matches.
  AnswerPtr query(const std::string& statement, const std::string& request_id);

 private:
  struct Progress {
    std::size_t execution = 0;
    std::size_t next_batch = 0;
  };
  // What one statement entry has served so far, by request id.
  struct EntryState {
    std::map<std::string, Progress> runs;
  };

  static AnswerPtr next_of(const std::vector<AnswerPtr>& answers, std::size_t& served);

  std::mutex mutex_;
  Scenario scenario_;
  std::vector<EntryState> entries_;
  std::size_t logins_served_ = 0;
  std::size_t logouts_served_ = 0;
};

}  // namespace zembrova::standin
