/*
 * Turns the counters and times of statement runs into the texts the console shows: the timing
 * line, the progress line and the summary of repeated runs. Exact counts go through grouped, times
 * through millis_text and rough magnitudes through scaled. The counters are loaded one by one with
 * relaxed order, so the figures in a line need not belong to the same instant.
 */
#include "console/figures_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

namespace zembrova::console {

std::string grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three: "1234000" gets one before
    // index 1 (six left) and index 4 (three left). The test of `i` keeps "123" from starting with
    // one.
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string millis_text(std::int64_t micros) {
  // Adding 50 rounds to the nearest tenth: 1,203,449 gives 12034, or "1,203.4 ms", and 1,203,450
  // gives "1,203.5 ms". A negative time counts as 0.
  const std::int64_t tenths = (std::max<std::int64_t>(micros, 0) + 50) / 100;
  return fmt::format("{}.{} ms", grouped(static_cast<std::uint64_t>(tenths / 10)), tenths % 10);
}

std::string timing_line(const StatementProgress& progress) {
  const std::int64_t last = progress.last_batch_micros.load(std::memory_order_relaxed);
  const std::int64_t first = progress.first_batch_micros.load(std::memory_order_relaxed);
  std::string line = "Time: " + millis_text(last >= 0 ? last : progress.elapsed_micros());
  if (first >= 0) line += " (first batch " + millis_text(first) + ")";
  line += ", " + grouped(progress.rows.load(std::memory_order_relaxed)) + " rows\n";
  return line;
}

std::string scaled(double number) {
  static constexpr std::string_view kPrefixes[] = {"", " k", " M", " G", " T", " P"};
  std::size_t prefix = 0;
  // From 999.5 on, rounding to a whole number would show "1000", so the next prefix takes over:
  // 999.5 becomes "1.0 k". Past the last prefix the number just grows.
  while (number >= 999.5 && prefix + 1 < std::size(kPrefixes)) {
    number /= 1000;
    ++prefix;
  }
  // From 9.95 on, one decimal could round up to "10.0"; 9,960 is shown as "10 k" instead.
  const bool whole = prefix == 0 || number >= 9.95;
  return fmt::format("{:.{}f}{}", number, whole ? 0 : 1, kPrefixes[prefix]);
}

std::string progress_text(const StatementProgress& progress, std::int64_t micros,
                          std::size_t frame) {
  static constexpr std::string_view kSpinner[] = {"⠋", "⠙", "⠹", "⠸", "⠼", "⠴", "⠦", "⠧", "⠇", "⠏"};
  const std::string_view spinner = kSpinner[frame % std::size(kSpinner)];
  const std::string elapsed = fmt::format("{:.1f} s", static_cast<double>(micros) / 1e6);
  const std::uint64_t batches = progress.batches.load(std::memory_order_relaxed);
  if (batches == 0) return fmt::format("{} waiting for the server · {}", spinner, elapsed);
  const std::uint64_t rows = progress.rows.load(std::memory_order_relaxed);
  // At least a millisecond, so that the rate below never divides by zero.
  const double seconds = std::max(static_cast<double>(micros) / 1e6, 1e-3);
  const std::uint64_t bytes = progress.bytes.load(std::memory_order_relaxed);
  // "512 B", "61 MB".
  const std::string received =
      bytes < 1000 ? std::to_string(bytes) + " B" : scaled(static_cast<double>(bytes)) + "B";
  return fmt::format("{} {} rows · {} batches · {} rows/s · {} · {}", spinner, grouped(rows),
                     grouped(batches), scaled(static_cast<double>(rows) / seconds), received,
                     elapsed);
}

RunFigures run_figures(const StatementProgress& progress) {
  const std::int64_t last = progress.last_batch_micros.load(std::memory_order_relaxed);
  return {.micros = last >= 0 ? last : progress.elapsed_micros(),
          .rows = progress.rows.load(std::memory_order_relaxed)};
}

std::string repeat_summary(std::span<const RunFigures> runs) {
  // What follows takes the front of `runs` and indexes the sorted times, so it needs at least one
  // run.
  if (runs.empty()) return "no run finished\n";
  std::vector<std::int64_t> times;
  std::uint64_t fewest = runs.front().rows;
  std::uint64_t most = fewest;
  for (const RunFigures& run : runs) {
    times.push_back(run.micros);
    fewest = std::min(fewest, run.rows);
    most = std::max(most, run.rows);
  }
  std::sort(times.begin(), times.end());
  // For 20 runs the median is the mean of times[9] and times[10], cut to whole microseconds, and
  // the p95 index is (1900 + 99) / 100 - 1 = 18, the 19th smallest. For 5 runs that index is 4,
  // the maximum.
  const std::size_t n = times.size();
  const std::int64_t median = n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  // The nearest rank: the smallest time that at least 95 % of the runs do not exceed.
  const std::int64_t p95 = times[(95 * n + 99) / 100 - 1];
  const std::string rows =
      fewest == most ? grouped(most) : grouped(fewest) + " to " + grouped(most);
  return fmt::format("{} {}: min {}, median {}, p95 {}, max {}; {} rows per run\n", grouped(n),
                     n == 1 ? "run" : "runs", millis_text(times.front()), millis_text(median),
                     millis_text(p95), millis_text(times.back()), rows);
}

}  // namespace zembrova::console
