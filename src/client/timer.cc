/*
 * Subtracts the stored start from the current time, so repeated readings keep counting.
 */
#include "client/timer.h"

namespace zembrova {

std::uint64_t DurationTimer::total_elapsed_millis() const {
  const auto elapsed = std::chrono::steady_clock::now() - start_;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace zembrova
