/*
 * Stores a graph as flat arrays of nodes and links, whose ids and property texts lie in one
 * append-only buffer and are found through two hash indexes with linear probing. An addition first
 * looks for the element, then checks the whole cost against the bounds, and only then writes, so a
 * refused element leaves no trace but the bound reached. The cost helpers must therefore match
 * what the writing methods append. Readers decode records in place: the views they return point
 * into the graph's own storage and hold only until the next addition.
 */
#include "output/graph.h"

#include <charconv>
#include <functional>

namespace zembrova::output {
namespace {

constexpr std::size_t kFirstIndexSize = 64;

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
  // The finaliser of splitmix64 over the running hash: cheap, and it spreads low-entropy
  // inputs (consecutive ids) over the whole word.
  hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  hash ^= hash >> 30;
  hash *= 0xbf58476d1ce4e5b9ULL;
  hash ^= hash >> 27;
  hash *= 0x94d049bb133111ebULL;
  return hash ^ (hash >> 31);
}

// Writes seven bits a byte, the lowest first, with the top bit set on each byte but the last: 300
// becomes AC 02, and a value below 128 takes one byte.
void append_varint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out += static_cast<char>(value | 0x80);
    value >>= 7;
  }
  out += static_cast<char>(value);
}

// Leaves `at` just past the number. It must start on a varint written by append_varint, since only
// a byte below 0x80 ends the loop: AC 02 gives 0x2c + (2 << 7) = 300.
std::uint64_t read_varint(std::string_view bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes[at++]);
    value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
    if (byte < 0x80) return value;
  }
}

// The result is a view into `bytes`, not a copy, so it must not be used after that buffer has
// grown.
std::string_view read_text(std::string_view bytes, std::size_t& at) {
  const std::size_t size = read_varint(bytes, at);
  const std::string_view text = bytes.substr(at, size);
  at += size;
  return text;
}

// Must agree with append_varint, as room is checked with this size before anything is written: 1
// for 127, 2 for 128.
std::size_t varint_size(std::uint64_t value) {
  std::size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

// The bytes a record of `texts` takes (see Graph::append_texts).
std::size_t texts_size(const std::vector<std::string>& texts) {
  // The count comes first, then each text behind its length: {"ab", ""} takes 1 + (1 + 2) + (1 +
  // 0) = 5 bytes.
  std::size_t size = varint_size(texts.size());
  for (const std::string& text : texts) size += varint_size(text.size()) + text.size();
  return size;
}

// What a text held in a list and as the key of a map takes beyond its bytes, as counted: the
// two string objects and the map's node.
constexpr std::size_t kNamedTextOverhead = 96;

// Up to this many bytes the texts' buffer grows as strings do.
constexpr std::size_t kTextsGrowInPlace = std::size_t{16} << 20;

// The bytes an index of `count` entries grows by when one more is added.
std::size_t index_growth(const std::vector<std::uint32_t>& index, std::size_t count) {
  // Uses the same condition as Graph::grow, so that growth is paid for before it happens. With 64
  // slots, a 32nd entry fits (64 is not above 64); a 33rd doubles the index and costs 64 more
  // slots, 256 bytes.
  if (index.empty()) return kFirstIndexSize * sizeof(std::uint32_t);
  return (count + 1) * 2 > index.size() ? index.size() * sizeof(std::uint32_t) : 0;
}

// The id's text: an integer id in decimal.
std::string_view id_text(const VertexId& vertex, char (&digits)[24]) {
  // For an integer id the view points into the caller's `digits`, which must outlive it; 24
  // characters hold the longest, a minus sign and 19 digits.
  if (vertex.text) return vertex.id;
  const auto end = std::to_chars(digits, digits + sizeof digits, vertex.number).ptr;
  return {digits, static_cast<std::size_t>(end - digits)};
}

}  // namespace

// A label's number is its position in labels_, so labels are never removed or reordered. Call it
// only after room_for has accepted the cost of a new label, because it checks no bound itself.
std::uint32_t Graph::label_number(std::string_view label) {
  if (const auto found = label_numbers_.find(label); found != label_numbers_.end()) {
    return found->second;
  }
  const auto number = static_cast<std::uint32_t>(labels_.size());
  labels_.emplace_back(label);
  label_numbers_.emplace(labels_.back(), number);
  name_bytes_ += 2 * label.size() + kNamedTextOverhead;
  return number;
}

std::uint32_t Graph::find_label(std::string_view label) const {
  const auto found = label_numbers_.find(label);
  return found == label_numbers_.end() ? kNone : found->second;
}

// Counts sizes rather than capacities, and keeps the names as a running sum, so it is cheap enough
// to call for every addition.
std::size_t Graph::bytes() const {
  return texts_.size() + nodes_.size() * sizeof(Node) + links_.size() * sizeof(Link) +
         (node_index_.size() + link_index_.size()) * sizeof(std::uint32_t) + name_bytes_;
}

void Graph::reach(Bound bound) {
  if (bound_reached_ == Bound::kNone) bound_reached_ = bound;
}

bool Graph::room_for(std::size_t more) {
  // Filling the bound exactly is allowed.
  if (bytes() + more > bounds_.bytes) {
    reach(Bound::kBytes);
    return false;
  }
  // Past a few MiB the texts' buffer is made as large as the bound at once, instead of doubling:
  // its pages are taken only as they are written, and no copy of the full old buffer beside the
  // new one raises the peak to half as much again.
  if (const std::size_t needed = texts_.size() + more;
      needed > texts_.capacity() && needed > kTextsGrowInPlace) {
    // As bytes() includes texts_.size(), `needed` cannot exceed the bound here, and this one
    // reservation also covers all later records.
    texts_.reserve(bounds_.bytes);
  }
  return true;
}

std::size_t Graph::node_cost(std::string_view id, std::uint32_t label, std::string_view label_text,
                             const std::vector<std::string>* texts) const {
  // The 1 is the zero count that ends a record without properties. A new label is charged twice
  // its length because both labels_ and the map's key hold it, as label_number counts it.
  return sizeof(Node) + varint_size(id.size()) + id.size() +
         (texts != nullptr ? texts_size(*texts) : 1) +
         (label == kNone ? 2 * label_text.size() + kNamedTextOverhead : 0);
}

// The kind of id is part of the key: the text id "12" and the integer id 12 have the same text but
// are two nodes.
std::uint64_t Graph::node_hash(bool text_id, std::string_view id, std::uint32_t label) const {
  return mix(mix(std::hash<std::string_view>{}(id), label), text_id ? 1 : 0);
}

// The record is left out, so that a key built before its properties are known still finds the
// stored link.
std::uint64_t Graph::link_hash(const Link& link) {
  return mix(mix(mix(mix(link.src, link.dst), link.label), static_cast<std::uint64_t>(link.rank)),
             0);
}

std::string_view Graph::node_id(const Node& node) const {
  std::size_t at = node.record;
  return read_text(texts_, at);
}

// Must run before the new element is put into the index. It leaves at least half of the slots
// empty, which is what ends every probing loop, and keeps the size a power of two, which the masks
// need. `hash` gets an element number and must give the same value as was used when the element
// was placed.
template <typename Hash>
void Graph::grow(std::vector<std::uint32_t>& index, std::size_t count, const Hash& hash) {
  if (!index.empty() && (count + 1) * 2 <= index.size()) return;
  std::vector<std::uint32_t> grown(index.empty() ? kFirstIndexSize : index.size() * 2, 0);
  const std::size_t mask = grown.size() - 1;
  for (const std::uint32_t entry : index) {
    if (entry == 0) continue;
    // Entries are distinct elements already, so they are placed again without comparing keys; only
    // the slot changes with the wider mask.
    std::size_t slot = hash(entry - 1) & mask;
    while (grown[slot] != 0) slot = (slot + 1) & mask;
    grown[slot] = entry;
  }
  index.swap(grown);
}

// `hash` must be the node_hash of this same vertex and label. Different keys may share a slot, so
// each entry met is compared in full until an empty slot shows that the node is absent.
std::uint32_t Graph::find_node(const VertexId& vertex, std::uint32_t label,
                               std::uint64_t hash) const {
  if (node_index_.empty()) return kNone;
  char digits[24];
  const std::string_view id = id_text(vertex, digits);
  const std::size_t mask = node_index_.size() - 1;
  for (std::size_t slot = hash & mask; node_index_[slot] != 0; slot = (slot + 1) & mask) {
    const Node& node = nodes_[node_index_[slot] - 1];
    if (node.label == label && node.text_id == vertex.text && node_id(node) == id) {
      return node_index_[slot] - 1;
    }
  }
  return kNone;
}

std::uint32_t Graph::find_link(const Link& key, std::uint64_t hash) const {
  if (link_index_.empty()) return kNone;
  const std::size_t mask = link_index_.size() - 1;
  for (std::size_t slot = hash & mask; link_index_[slot] != 0; slot = (slot + 1) & mask) {
    const Link& link = links_[link_index_[slot] - 1];
    if (link.src == key.src && link.dst == key.dst && link.label == key.label &&
        link.rank == key.rank) {
      return link_index_[slot] - 1;
    }
  }
  return kNone;
}

std::uint32_t Graph::add_vertex(const VertexId& vertex, Seen seen, PropertyTexts properties) {
  const bool with_properties = seen == Seen::kWithProperties && properties;
  char digits[24];
  const std::string_view id = id_text(vertex, digits);
  std::uint32_t label = find_label(vertex.label);
  // A known vertex is handled before the element bound is checked, so it can still gain properties
  // when the graph is full of elements.
  if (const std::uint32_t found = existing_node(vertex); found != kNone) {
    Node& node = nodes_[found];
    if (with_properties && wants_properties(node)) {
      const std::vector<std::string>& texts = properties();
      // Properties that do not fit are left out: the node stays as it was seen before.
      if (!texts.empty()) {
        // Returning here also skips raising `seen`, so the node does not claim properties that it
        // lacks.
        if (!room_for(varint_size(id.size()) + id.size() + texts_size(texts))) return found;
        write_node_record(node, id, &texts);
      }
    }
    // Relies on the order of the Seen values: a vertex first shown with properties is not lowered
    // when it later appears as the end of an edge.
    if (seen > node.seen) node.seen = seen;
    return found;
  }
  if (element_count() >= bounds_.elements) {
    reach(Bound::kElements);
    return kNone;
  }
  const std::vector<std::string>* texts = with_properties ? &properties() : nullptr;
  // Everything the node may add is charged at once, before the label, the index or the arrays
  // change.
  if (!room_for(node_cost(id, label, vertex.label, texts) +
                index_growth(node_index_, nodes_.size()))) {
    return kNone;
  }
  if (label == kNone) label = label_number(vertex.label);
  // The callback reads only stored nodes; the new one is appended afterwards and placed by hand
  // below.
  grow(node_index_, nodes_.size(), [this](std::uint32_t n) {
    const Node& node = nodes_[n];
    return node_hash(node.text_id, node_id(node), node.label);
  });
  const auto number = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back({0, label, seen, vertex.text});
  // The record offset pushed as 0 above is only a placeholder until this call sets it.
  write_node_record(nodes_.back(), id, texts != nullptr && !texts->empty() ? texts : nullptr);
  // The mask is taken after grow, which may have changed the size of the index.
  const std::size_t mask = node_index_.size() - 1;
  std::size_t slot = node_hash(vertex.text, id, label) & mask;
  while (node_index_[slot] != 0) slot = (slot + 1) & mask;
  // Stored as number + 1, because 0 marks an empty slot: node 0 is entered as 1.
  node_index_[slot] = number + 1;
  return number;
}

void Graph::write_node_record(Node& node, std::string_view id,
                              const std::vector<std::string>* texts) {
  // A node given properties gets a record of its own; the old record is not reused.
  node.record = texts_.size();
  // The id is written again even when the node had a record, since readers expect the properties
  // right behind it. Id "42" with the one text "Rome" gives 02 "42" 01 04 "Rome", 9 bytes.
  append_varint(texts_, id.size());
  texts_ += id;
  if (texts != nullptr) {
    append_texts(*texts);
  } else {
    append_varint(texts_, 0);  // no properties yet
  }
}

std::uint32_t Graph::existing_node(const VertexId& vertex) const {
  const std::uint32_t label = find_label(vertex.label);
  // A label without a number is carried by no element, so the search can stop before hashing.
  if (label == kNone) return kNone;
  char digits[24];
  return find_node(vertex, label, node_hash(vertex.text, id_text(vertex, digits), label));
}

std::uint32_t Graph::add_edge(const EdgeId& edge, PropertyTexts properties) {
  std::uint32_t src = existing_node(edge.src);
  std::uint32_t dst = existing_node(edge.dst);
  const std::uint32_t label = find_label(edge.label);
  // If an end or the label is unknown, the link cannot exist yet and the lookup is skipped.
  if (src != kNone && dst != kNone && label != kNone) {
    const Link key{kNoRecord, edge.rank, src, dst, label};
    if (const std::uint32_t found = find_link(key, link_hash(key)); found != kNone) {
      Link& link = links_[found];
      if (properties && link.record == kNoRecord) {
        // Properties that do not fit are left out: the link stays as it was seen before.
        const std::vector<std::string>& texts = properties();
        if (!texts.empty() && room_for(texts_size(texts))) {
          link.record = texts_.size();
          append_texts(texts);
        }
      }
      return found;
    }
  }
  // Room for the edge and its new ends, so that a link never lacks a node.
  const std::size_t new_ends = (src == kNone ? 1 : 0) + (dst == kNone ? 1 : 0);
  if (element_count() + new_ends + 1 > bounds_.elements) {
    reach(Bound::kElements);
    return kNone;
  }
  // The texts are made only once the element bound has let the edge through; an empty list is
  // treated as no properties and takes no record.
  const std::vector<std::string>* texts = properties ? &properties() : nullptr;
  if (texts != nullptr && texts->empty()) texts = nullptr;
  // An upper estimate: a new label shared by both ends, or by an end and the edge, is charged each
  // time although it is stored once.
  std::size_t cost = sizeof(Link) + index_growth(link_index_, links_.size()) +
                     (texts != nullptr ? texts_size(*texts) : 0) +
                     (label == kNone ? 2 * edge.label.size() + kNamedTextOverhead : 0);
  char digits[24];
  if (src == kNone) {
    cost +=
        node_cost(id_text(edge.src, digits), find_label(edge.src.label), edge.src.label, nullptr);
  }
  if (dst == kNone) {
    cost +=
        node_cost(id_text(edge.dst, digits), find_label(edge.dst.label), edge.dst.label, nullptr);
  }
  // Both ends may make the node index grow: counted as twice its size, at most.
  if (new_ends > 0) cost += index_growth(node_index_, nodes_.size() + new_ends - 1) * 2;
  if (!room_for(cost)) return kNone;
  // The check above covered both ends, so these calls find room. For an edge from a new vertex to
  // itself, the second call returns the node the first one made.
  if (src == kNone) src = add_vertex(edge.src, Seen::kIdOnly);
  if (dst == kNone) dst = add_vertex(edge.dst, Seen::kIdOnly);
  // The offset is read after the ends are added, because their records go into the same buffer;
  // the edge's texts must then be appended before anything else is.
  const Link key{texts != nullptr ? texts_.size() : kNoRecord, edge.rank, src, dst,
                 label_number(edge.label)};
  if (texts != nullptr) append_texts(*texts);
  grow(link_index_, links_.size(), [this](std::uint32_t l) { return link_hash(links_[l]); });
  const auto number = static_cast<std::uint32_t>(links_.size());
  links_.push_back(key);
  const std::size_t mask = link_index_.size() - 1;
  std::size_t slot = link_hash(key) & mask;
  while (link_index_[slot] != 0) slot = (slot + 1) & mask;
  link_index_[slot] = number + 1;
  return number;
}

// Skips the id and reads the count behind it. A vertex seen with an empty property list still has
// 0 here, so it can take properties later.
bool Graph::wants_properties(const Node& node) const {
  std::size_t at = node.record;
  read_text(texts_, at);
  return read_varint(texts_, at) == 0;
}

void Graph::append_texts(const std::vector<std::string>& texts) {
  append_varint(texts_, texts.size());
  for (const std::string& text : texts) {
    append_varint(texts_, text.size());
    texts_ += text;
  }
}

void Graph::name_properties(ByText<std::vector<std::string>>& named, std::string_view label,
                            std::vector<std::string> names) {
  if (named.contains(label)) return;
  // The label is counted once, as only the map's key holds it, unlike an element label.
  std::size_t cost = label.size() + kNamedTextOverhead;
  for (const std::string& name : names) cost += name.size() + sizeof(std::string);
  // Names that do not fit are left out: the properties are then named by their position.
  if (!room_for(cost)) return;
  name_bytes_ += cost;
  named.try_emplace(std::string(label), std::move(names));
}

void Graph::name_vertex_properties(std::string_view label, std::vector<std::string> names) {
  name_properties(vertex_names_, label, std::move(names));
}

void Graph::name_edge_properties(std::string_view label, std::vector<std::string> names) {
  name_properties(edge_names_, label, std::move(names));
}

Graph::NodeView Graph::node(std::uint32_t node) const {
  const Node& n = nodes_[node];
  return {labels_[n.label], node_id(n), n.text_id, n.seen};
}

Graph::LinkView Graph::link(std::uint32_t link) const {
  const Link& l = links_[link];
  return {l.src, l.dst, labels_[l.label], l.rank};
}

// Adds to `out` without clearing it; `at` must point at a record's count, so for a node the id has
// to be skipped first.
void Graph::read_texts(std::uint64_t at, std::vector<std::string_view>& out) const {
  std::size_t next = at;
  const std::uint64_t count = read_varint(texts_, next);
  for (std::uint64_t i = 0; i < count; ++i) out.push_back(read_text(texts_, next));
}

void Graph::node_properties(std::uint32_t node, std::vector<std::string_view>& out) const {
  out.clear();
  std::size_t at = nodes_[node].record;
  read_text(texts_, at);
  read_texts(at, out);
}

void Graph::link_properties(std::uint32_t link, std::vector<std::string_view>& out) const {
  out.clear();
  // A link without a record leaves `out` empty.
  if (links_[link].record != kNoRecord) read_texts(links_[link].record, out);
}

std::string Graph::property_name(bool vertex, std::string_view label, std::size_t position) const {
  const auto& names = vertex ? vertex_names_ : edge_names_;
  const auto found = names.find(label);
  // The session's names are asked only when the statement named nothing for this label. A list
  // that is too short or has an empty name at this position falls through to the number: position
  // 2 gives "3".
  const std::vector<std::string>* named = found != names.end() ? &found->second
                                          : kept_ != nullptr   ? kept_->find(vertex, label)
                                                               : nullptr;
  if (named != nullptr && position < named->size() && !(*named)[position].empty()) {
    return (*named)[position];
  }
  return std::to_string(position + 1);
}

}  // namespace zembrova::output
