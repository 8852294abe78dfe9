/*
 * Formats a byte count exactly, trying units from largest down and never rounding.
 */
#include "text/byte_count.h"

#include <utility>

namespace zembrova::text {

std::string byte_count_text(std::size_t bytes) {
  for (const auto& [shift, unit] : {std::pair{30, "GiB"}, {20, "MiB"}, {10, "KiB"}}) {
    const std::size_t one = std::size_t{1} << shift;
    // Without the size test, 0 would give "0 GiB"; 1536 divides by no unit and stays "1536 bytes".
    if (bytes >= one && bytes % one == 0) return std::to_string(bytes / one) + " " + unit;
  }
  return std::to_string(bytes) + " bytes";
}

}  // namespace zembrova::text
