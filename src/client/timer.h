#pragma once
// A stopwatch for statement and batch timings.

#include <chrono>
#include <cstdint>

namespace zembrova {

class DurationTimer {
 public:
  // Starts the stopwatch now, on the steady clock.
  DurationTimer() : start_(std::chrono::steady_clock::now()) {}

  // Whole milliseconds elapsed since construction (truncated, never negative).
  std::uint64_t total_elapsed_millis() const;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace zembrova
