#pragma once
// Graph: the graph elements of one statement's result, gathered cell by cell for the graph
// formats (dot, graphml, boxart), which can only write a graph once it is whole.
//
// A vertex is one node per vertex key (its id, integer or text, and its label), an edge one link
// per edge key (source, destination, label, rank), both in the order of their first appearance.
// An edge brings its ends along as nodes; an end that never appears as a vertex stays marked as
// known by id only. The first properties an element is seen with are the ones it keeps.
//
// Memory: a node takes 16 bytes, a link 32, both a slot of 4 bytes in a hash index kept at most
// half full, and the texts (ids and property texts) their bytes and a length byte or so each in
// one buffer. The graph holds at most bounds.elements nodes and links together, and at most
// bounds.bytes of these (labels and property names counted too): an element that would go beyond
// either bound is not taken, with its properties or not at all (an element held already without
// properties stays without them), and the graph remembers which bound it reached first.
//
// Property names: those the statement's own schema values give, else those the session kept
// (output/property_names.h), else the position.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "output/property_names.h"

namespace zembrova::output {

// How much of a vertex the result showed.
enum class Seen : std::uint8_t {
  kIdOnly,          // only as the end of an edge
  kKey,             // as a vertex key, a vertex of a path, or a vertex without properties
  kWithProperties,  // as a vertex with its properties
};

// The bounds of a statement's graph: the nodes and links together, and the bytes they take (see
// Graph::bytes). The defaults are the documented bounds of the graph formats.
struct GraphBounds {
  std::size_t elements = 2'000'000;
  std::size_t bytes = std::size_t{256} << 20;
};

// The property texts of an element, made only when the graph takes them: a reference to a
// callable that returns them, which must outlive the call it is given to.
class PropertyTexts {
 public:
  PropertyTexts() = default;
  template <typename Make>
  requires std::is_invocable_r_v < const std::vector<std::string>
  &,
      const Make& >
          PropertyTexts(
              const Make& make)  // NOLINT(google-explicit-constructor): a callable stands in
      : make_(&make),
  call_([](const void* m) -> const std::vector<std::string>& {
    return (*static_cast<const Make*>(m))();
  }) {}
  explicit operator bool() const { return call_ != nullptr; }
  const std::vector<std::string>& operator()() const { return call_(make_); }

 private:
  const void* make_ = nullptr;
  const std::vector<std::string>& (*call_)(const void*) = nullptr;
};

// A vertex key as a result form carries it.
struct VertexId {
  bool text = false;        // a text id (else an integer id)
  std::int64_t number = 0;  // the integer id
  std::string_view id;      // the text id
  std::string_view label;
};

struct EdgeId {
  VertexId src;
  VertexId dst;
  std::string_view label;
  std::int64_t rank = 0;
};

class Graph {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Which bound the graph reached first.
  enum class Bound : std::uint8_t { kNone, kElements, kBytes };

  // `kept`: the names the session kept, which must outlive the graph; nullptr: none.
  explicit Graph(GraphBounds bounds = {}, const PropertyNames* kept = nullptr)
      : bounds_(bounds), kept_(kept) {}

  // Adds the vertex as `seen` (a vertex already there is only raised to what it is seen as now).
  // With kWithProperties, a vertex without properties yet takes those `properties` gives.
  // Returns its node, or kNone when a bound left no room for it.
  std::uint32_t add_vertex(const VertexId& vertex, Seen seen, PropertyTexts properties = {});
  // Adds the edge with its ends; a link without properties yet takes those `properties` gives.
  // Returns its link, or kNone when there is no room for all three.
  std::uint32_t add_edge(const EdgeId& edge, PropertyTexts properties = {});
  // Names the properties of the vertices (edges) labelled `label`, by position: a schema value
  // of the statement gives them. The first naming of a label is kept.
  void name_vertex_properties(std::string_view label, std::vector<std::string> names);
  void name_edge_properties(std::string_view label, std::vector<std::string> names);

  // Whether an element was left out because of a bound, and which bound that was first.
  bool incomplete() const { return bound_reached_ != Bound::kNone; }
  Bound bound_reached() const { return bound_reached_; }
  const GraphBounds& bounds() const { return bounds_; }
  std::size_t element_count() const { return nodes_.size() + links_.size(); }
  // The bytes the graph holds, as the byte bound counts them: the elements, their index slots,
  // their texts, and the labels and property names with the maps that find them.
  std::size_t bytes() const;

  // Reading the graph, in order of first appearance.
  struct NodeView {
    std::string_view label;
    std::string_view id;  // the id's text: decimal digits for an integer id
    bool text_id = false;
    Seen seen = Seen::kIdOnly;
  };
  struct LinkView {
    std::uint32_t src = 0;  // node numbers
    std::uint32_t dst = 0;
    std::string_view label;
    std::int64_t rank = 0;
  };
  std::size_t node_count() const { return nodes_.size(); }
  std::size_t link_count() const { return links_.size(); }
  NodeView node(std::uint32_t node) const;
  LinkView link(std::uint32_t link) const;
  // The property texts of a node (link), replacing what `out` held.
  void node_properties(std::uint32_t node, std::vector<std::string_view>& out) const;
  void link_properties(std::uint32_t link, std::vector<std::string_view>& out) const;
  // The name of the property at `position` of an element of this label: the name the
  // statement's schema gave, else the one the session kept, else the position counted from 1.
  std::string property_name(bool vertex, std::string_view label, std::size_t position) const;

 private:
  static constexpr std::uint64_t kNoRecord = UINT64_MAX;

  struct Node {
    std::uint64_t record;  // where its id and properties start in texts_
    std::uint32_t label;
    Seen seen;
    bool text_id;
  };
  struct Link {
    std::uint64_t record;  // its properties in texts_, or kNoRecord
    std::int64_t rank;
    std::uint32_t src;
    std::uint32_t dst;
    std::uint32_t label;
  };

  std::uint32_t label_number(std::string_view label);
  // The label's number, or kNone when no element has it yet.
  std::uint32_t find_label(std::string_view label) const;
  // The node of the vertex, or kNone.
  std::uint32_t existing_node(const VertexId& vertex) const;
  // What adding a node of this id and label (kNone: a new label) takes, with a record of
  // `texts` (nothing: no properties).
  std::size_t node_cost(std::string_view id, std::uint32_t label, std::string_view label_text,
                        const std::vector<std::string>* texts) const;
  // Whether `more` bytes fit in the byte bound; when not, the bound is reached.
  bool room_for(std::size_t more);
  void reach(Bound bound);
  // Writes a node's id and its property texts as the node's record.
  void write_node_record(Node& node, std::string_view id, const std::vector<std::string>* texts);
  bool wants_properties(const Node& node) const;
  std::uint32_t find_node(const VertexId& vertex, std::uint32_t label, std::uint64_t hash) const;
  std::uint32_t find_link(const Link& key, std::uint64_t hash) const;
  std::uint64_t node_hash(bool text_id, std::string_view id, std::uint32_t label) const;
  static std::uint64_t link_hash(const Link& link);
  std::string_view node_id(const Node& node) const;
  void append_texts(const std::vector<std::string>& texts);
  void read_texts(std::uint64_t at, std::vector<std::string_view>& out) const;
  // Grows an index to twice its size once it is half full, placing every entry again.
  template <typename Hash>
  static void grow(std::vector<std::uint32_t>& index, std::size_t count, const Hash& hash);

  GraphBounds bounds_;
  const PropertyNames* kept_;
  Bound bound_reached_ = Bound::kNone;
  std::size_t name_bytes_ = 0;  // the labels and property names, with their maps' nodes
  std::vector<Node> nodes_;
  std::vector<Link> links_;
  std::string texts_;  // records: a varint length and the bytes of each text
  // Open addressing: element number + 1, 0 for an empty slot; the size is a power of two.
  std::vector<std::uint32_t> node_index_;
  std::vector<std::uint32_t> link_index_;
  // Looked up by string_view, without making a string of every label read.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  template <typename Value>
  using ByText = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;
  // Names the properties of a label in `named` unless it has names already.
  void name_properties(ByText<std::vector<std::string>>& named, std::string_view label,
                       std::vector<std::string> names);

  std::vector<std::string> labels_;
  ByText<std::uint32_t> label_numbers_;
  ByText<std::vector<std::string>> vertex_names_;
  ByText<std::vector<std::string>> edge_names_;
};

}  // namespace zembrova::output
