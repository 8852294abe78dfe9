#pragma once
// The names Tab completion learns from results: found by a scan of result cell texts, and kept
// in a store bounded in count and in bytes that forgets the names seen longest ago. Whatever a
// server sends, learning costs bounded time and memory per cell and per session.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zembrova::console {

// Whether `text` is a name completion offers: an identifier [A-Za-z_][A-Za-z0-9_]* of at most
// `max_length` bytes.
bool is_name(std::string_view text, std::size_t max_length);

// The bounds of the scan of one cell text.
struct NameScan {
  // The bytes at the start of a cell in which a name's prefix must start. A vertex or an edge
  // shows its labels near its start, and a schema value of a few hundred names fits; a text of
  // megabytes from a server costs no more than this.
  std::size_t scanned_bytes = 16 * 1024;
  // The longest name learnt: a longer identifier is no name anybody types, and is skipped whole.
  std::size_t max_name_length = 128;
};

// The names the cell text `cell` shows, in their order: each identifier right after "label: ",
// '_name: "' or 'name: "' where that "name" starts a word (an ASCII letter, digit or "_" is a word
// character; any other byte, also of non-ASCII text, is not). The search goes from left to right,
// each time on after the identifier found. Only prefixes that start within the first
// `scan.scanned_bytes` bytes count, identifiers longer than `scan.max_name_length` are left out;
// no more than about scanned_bytes + max_name_length bytes are read. The views are into `cell`.
std::vector<std::string_view> shown_names(std::string_view cell, const NameScan& scan = {});

// Names in the order they were last seen, at most `max_names` of them holding at most
// `max_bytes` bytes together: adding a name beyond either bound forgets the least recent ones.
class RecentNames {
 public:
  struct Bounds {
    std::size_t max_names;
    std::size_t max_bytes;
  };
  // Some thousands of names cover the labels, properties and columns a session works with; the
  // bytes bound only matters for long names. Kept, they take about 1.5 MB at most (the list and
  // index nodes, some 100 bytes a name, and the names).
  static constexpr Bounds kSessionBounds = {10'000, 512 * 1024};

  explicit RecentNames(Bounds bounds = kSessionBounds) : bounds_(bounds) {}
  // The index points into the list's own strings.
  RecentNames(const RecentNames&) = delete;
  RecentNames& operator=(const RecentNames&) = delete;

  // Makes `name` the most recent name, adding it when it is new, then forgets the least recent
  // names while a bound is exceeded (a name longer than max_bytes is forgotten at once).
  void add(std::string_view name);

  // From the least to the most recent.
  const std::list<std::string>& oldest_first() const { return names_; }
  std::size_t bytes() const { return bytes_; }

 private:
  Bounds bounds_;
  std::list<std::string> names_;
  std::unordered_map<std::string_view, std::list<std::string>::iterator> index_;
  std::size_t bytes_ = 0;
};

}  // namespace zembrova::console
