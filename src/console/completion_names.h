#pragma once
// The names Tab completion learns from results, kept by what they name (vertex labels, edge
// labels, property names with their label, other names) in one store bounded in count and in
// bytes that forgets the names seen longest ago. Whatever a server sends, the names of a session
// take bounded memory.

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zembrova::console {

// The longest name learnt: a longer identifier is no name anybody types.
inline constexpr std::size_t kMaxNameLength = 128;

// Whether `text` is a name completion offers: an identifier [A-Za-z_][A-Za-z0-9_]* of at most
// `max_length` bytes.
bool is_name(std::string_view text, std::size_t max_length = kMaxNameLength);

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

// What a name learnt names.
enum class NameKind : char {
  kVertexLabel = 'v',
  kEdgeLabel = 'e',
  kProperty = 'p',  // a property name, of a label or of none known
  kOther = 'n',     // a column, graph or index name
};

// The names of one session by kind, all within one RecentNames (each kept as its kind, the label
// of a property and the name): a flood of one kind forgets the least recent of any kind, and the
// session's names never exceed RecentNames::kSessionBounds (a property with its label counts the
// bytes of both). Only names (is_name) are added, anything else is passed over.
class SessionNames {
 public:
  explicit SessionNames(RecentNames::Bounds bounds = RecentNames::kSessionBounds)
      : names_(bounds) {}

  // A label or other name; for kProperty, a property of no label known.
  void add(NameKind kind, std::string_view name);
  // A property of `label` (empty: of no label known).
  void add_property(std::string_view label, std::string_view property);

  // The names of `kind`, from the least to the most recent; the property names of every label
  // (and of none) for kProperty. The views stay valid until the next name is added; a name may
  // occur more than once (a property of two labels).
  std::vector<std::string_view> of_kind(NameKind kind) const;
  // The property names of `label`.
  std::vector<std::string_view> properties_of(std::string_view label) const;
  // Every name of every kind.
  std::vector<std::string_view> all() const;

  const RecentNames& store() const { return names_; }

 private:
  RecentNames names_;
  // The entry being added, its buffer kept from name to name.
  std::string key_;
};

}  // namespace zembrova::console
