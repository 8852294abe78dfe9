#pragma once
// StatementProgress: how far a statement's run has got, counted by execute_query after each batch
// and read meanwhile by other threads (the console's progress line) or after the run (\timing).
// Counting is a few relaxed atomic stores per batch: no system call, no lock.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zembrova {

struct StatementProgress {
  using Clock = std::chrono::steady_clock;

  // When the first request went out.
  std::atomic<Clock::time_point> started{Clock::time_point()};
  // Microseconds from the first request to the arrival of the first batch; -1 until it arrives.
  std::atomic<std::int64_t> first_batch_micros{-1};
  // Microseconds from the first request to the arrival of the last batch; -1 until it arrives.
  std::atomic<std::int64_t> last_batch_micros{-1};
  std::atomic<std::uint64_t> rows{0};
  std::atomic<std::uint64_t> batches{0};
  std::atomic<std::uint64_t> bytes{0};  // the batches' payloads as received

  // Starts counting a new run from now.
  void start() {
    started.store(Clock::now(), std::memory_order_relaxed);
    first_batch_micros.store(-1, std::memory_order_relaxed);
    last_batch_micros.store(-1, std::memory_order_relaxed);
    rows.store(0, std::memory_order_relaxed);
    batches.store(0, std::memory_order_relaxed);
    bytes.store(0, std::memory_order_relaxed);
  }
  // Microseconds since start().
  std::int64_t elapsed_micros() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               Clock::now() - started.load(std::memory_order_relaxed))
        .count();
  }
  // Counts one batch that has arrived; `last` when it ends the statement.
  void count_batch(std::uint64_t batch_rows, std::uint64_t batch_bytes, bool last) {
    const std::int64_t now = elapsed_micros();
    if (batches.load(std::memory_order_relaxed) == 0) {
      first_batch_micros.store(now, std::memory_order_relaxed);
    }
    if (last) last_batch_micros.store(now, std::memory_order_relaxed);
    rows.fetch_add(batch_rows, std::memory_order_relaxed);
    batches.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(batch_bytes, std::memory_order_relaxed);
  }
};

}  // namespace zembrova
