#include "console/figures_text.h"

#include <fmt/format.h>

#include <algorithm>

namespace zembrova::console {

std::string grouped(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string millis_text(std::int64_t micros) {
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

}  // namespace zembrova::console
