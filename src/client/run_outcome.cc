/*
 * Builds the outcomes that carry a detail: each factory sets the kind and fills only the matching
 * field, leaving the other empty.
 */
#include "client/run_outcome.h"

#include <utility>

namespace zembrova {

RunOutcome RunOutcome::failed(ErrorCode error) {
  RunOutcome outcome(Kind::kFailed);
  outcome.error_ = std::move(error);
  return outcome;
}

RunOutcome RunOutcome::output_failed(std::string reason) {
  RunOutcome outcome(Kind::kOutputFailed);
  outcome.reason_ = std::move(reason);
  return outcome;
}

std::string write_error_line(std::string_view reason) {
  return "write error: " + std::string(reason);
}

}  // namespace zembrova
