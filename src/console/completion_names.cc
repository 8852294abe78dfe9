#include "console/completion_names.h"

#include <algorithm>
#include <array>

namespace zembrova::console {
namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool is_word_character(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// The length of the identifier that starts `text`, counted up to `limit` (0: none).
std::size_t identifier_length(std::string_view text, std::size_t limit) {
  if (text.empty() || !is_name_start(text[0])) return 0;
  std::size_t length = 1;
  while (length < limit && length < text.size() && is_word_character(text[length])) ++length;
  return length;
}

// The length of the prefix of a name that starts at `at` in `text`, 0 when none does.
std::size_t prefix_at(std::string_view text, std::size_t at) {
  constexpr std::array<std::string_view, 2> kPrefixes = {"label: ", "_name: \""};
  const std::string_view rest = text.substr(at);
  for (std::string_view prefix : kPrefixes) {
    if (rest.starts_with(prefix)) return prefix.size();
  }
  // "name" only where a word starts: "graph_name" is found by its "_name".
  constexpr std::string_view kWordPrefix = "name: \"";
  if (rest.starts_with(kWordPrefix) && (at == 0 || !is_word_character(text[at - 1]))) {
    return kWordPrefix.size();
  }
  return 0;
}

}  // namespace

bool is_name(std::string_view text, std::size_t max_length) {
  return !text.empty() && text.size() <= max_length &&
         identifier_length(text, text.size()) == text.size();
}

std::vector<std::string_view> shown_names(std::string_view cell, const NameScan& scan) {
  std::vector<std::string_view> names;
  const std::size_t end = std::min(cell.size(), scan.scanned_bytes);
  std::size_t at = 0;
  while (at < end) {
    const std::size_t prefix = prefix_at(cell, at);
    const std::size_t start = at + prefix;
    // One byte past the longest name tells a name from a longer identifier.
    const std::size_t length =
        prefix == 0 ? 0 : identifier_length(cell.substr(start), scan.max_name_length + 1);
    if (length == 0) {
      ++at;
      continue;
    }
    at = start + length;
    if (length <= scan.max_name_length) {
      names.push_back(cell.substr(start, length));
    } else {
      // Skipped whole: a prefix within its rest does not count, the search goes on after it.
      while (at < end && is_word_character(cell[at])) ++at;
    }
  }
  return names;
}

void RecentNames::add(std::string_view name) {
  if (const auto known = index_.find(name); known != index_.end()) {
    names_.splice(names_.end(), names_, known->second);
    return;
  }
  names_.emplace_back(name);
  index_.emplace(names_.back(), std::prev(names_.end()));
  bytes_ += name.size();
  while (!names_.empty() && (names_.size() > bounds_.max_names || bytes_ > bounds_.max_bytes)) {
    bytes_ -= names_.front().size();
    index_.erase(names_.front());
    names_.pop_front();
  }
}

}  // namespace zembrova::console
