/*
 * Finds the rest of a history entry to suggest after the typed text and cuts its next word; both
 * results are views into the caller's bytes, valid only while those last.
 */
#include "console/line_hint.h"

namespace zembrova::console {
namespace {

bool is_word_byte(char c) {
  // Where char is signed, a byte such as 0xC3 would be negative and fail the 0x80 test.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
         (byte >= 'A' && byte <= 'Z');
}

}  // namespace

std::string_view history_hint(std::string_view typed,
                              std::span<const std::string_view> newest_first) {
  if (typed.empty()) return {};
  for (const std::string_view entry : newest_first) {
    if (entry.size() > typed.size() && entry.starts_with(typed)) {
      const std::string_view rest = entry.substr(typed.size());
      // With no line feed, find gives npos and substr keeps the whole rest.
      return rest.substr(0, rest.find('\n'));
    }
  }
  return {};
}

std::string_view next_hint_word(std::string_view hint) {
  std::size_t end = 0;
  while (end < hint.size() && !is_word_byte(hint[end])) ++end;
  while (end < hint.size() && is_word_byte(hint[end])) ++end;
  return hint.substr(0, end);
}

}  // namespace zembrova::console
