/*
 * Packs each learnt name into one string, its kind character first, so that a single recency list
 * bounds all kinds together. The adding methods check a name and build that string in key_, and
 * RecentNames::add then refreshes or appends it and evicts from the front. The readers walk the
 * list and decode each entry into views of the list's own strings.
 */
#include "console/completion_names.h"

#include <iterator>

namespace zembrova::console {
namespace {

bool is_name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

bool is_word_character(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// A property entry holds its label and its name apart by a blank, which no name holds.
constexpr char kLabelEnd = ' ';

struct Entry {
  NameKind kind;
  std::string_view label;  // properties only
  std::string_view name;
};

// "pperson name" gives label "person" and name "name"; "p name", a property of no label, gives an
// empty label. `stored` must not be empty, since its first character is read unchecked.
Entry entry_of(std::string_view stored) {
  const auto kind = static_cast<NameKind>(stored.front());
  stored.remove_prefix(1);
  if (kind != NameKind::kProperty) return {kind, {}, stored};
  const std::size_t end = stored.find(kLabelEnd);
  return {kind, stored.substr(0, end), stored.substr(end + 1)};
}

}  // namespace

bool is_name(std::string_view text, std::size_t max_length) {
  if (text.empty() || text.size() > max_length || !is_name_start(text[0])) return false;
  for (char c : text) {
    if (!is_word_character(c)) return false;
  }
  return true;
}

void RecentNames::add(std::string_view name) {
  if (const auto known = index_.find(name); known != index_.end()) {
    // Splicing relinks the node without moving its string, so the index's view and iterator stay
    // valid.
    names_.splice(names_.end(), names_, known->second);
    return;
  }
  names_.emplace_back(name);
  // The key must view the list's string, not `name`, whose buffer the caller may reuse.
  index_.emplace(names_.back(), std::prev(names_.end()));
  bytes_ += name.size();
  while (!names_.empty() && (names_.size() > bounds_.max_names || bytes_ > bounds_.max_bytes)) {
    bytes_ -= names_.front().size();
    // Erased before the pop, because the index key views the string that the pop destroys.
    index_.erase(names_.front());
    names_.pop_front();
  }
}

void SessionNames::add(NameKind kind, std::string_view name) {
  if (kind == NameKind::kProperty) return add_property({}, name);
  if (!is_name(name)) return;
  key_.assign(1, static_cast<char>(kind));
  key_ += name;
  names_.add(key_);
}

void SessionNames::add_property(std::string_view label, std::string_view property) {
  // The label is checked too: a blank in it would make entry_of split the entry in the wrong
  // place.
  if (!is_name(property) || (!label.empty() && !is_name(label))) return;
  key_.assign(1, static_cast<char>(NameKind::kProperty));
  key_ += label;
  key_ += kLabelEnd;
  key_ += property;
  names_.add(key_);
}

std::vector<std::string_view> SessionNames::of_kind(NameKind kind) const {
  std::vector<std::string_view> names;
  for (const std::string& stored : names_.oldest_first()) {
    if (const Entry entry = entry_of(stored); entry.kind == kind) names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string_view> SessionNames::properties_of(std::string_view label) const {
  std::vector<std::string_view> names;
  for (const std::string& stored : names_.oldest_first()) {
    const Entry entry = entry_of(stored);
    if (entry.kind == NameKind::kProperty && entry.label == label) names.push_back(entry.name);
  }
  return names;
}

std::vector<std::string_view> SessionNames::all() const {
  std::vector<std::string_view> names;
  names.reserve(names_.oldest_first().size());
  for (const std::string& stored : names_.oldest_first()) names.push_back(entry_of(stored).name);
  return names;
}

}  // namespace zembrova::console
