/*
 * Tries the on-words, then the off-words, against the whole word untrimmed, so "" or " on" gives
 * nullopt.
 */
#include "text/switch_word.h"

#include "text/unicode.h"

namespace zembrova::text {

std::optional<bool> switch_word(std::string_view word) {
  for (std::string_view on : {"1", "true", "on", "yes"}) {
    if (equal_ignoring_ascii_case(word, on)) return true;
  }
  for (std::string_view off : {"0", "false", "off", "no"}) {
    if (equal_ignoring_ascii_case(word, off)) return false;
  }
  return std::nullopt;
}

}  // namespace zembrova::text
