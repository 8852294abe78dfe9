#pragma once
// Graph: the graph elements of one statement's result, gathered cell by cell for the graph
// formats (dot, graphml), which can only write a graph once it is whole.
//
// A vertex is one node per vertex key (its id, integer or text, and its label), an edge one link
// per edge key (source, destination, label, rank), both in the order of their first appearance.
// An edge brings its ends along as nodes; an end that never appears as a vertex stays marked as
// known by id only. The first properties an element is seen with are the ones it keeps.
//
// Memory: a node takes 16 bytes, a link 32, both a slot of 4 bytes in a hash index kept at most
// half full, and the texts (ids and property texts) their bytes and a length byte or so each in
// one buffer. The graph holds at most max_elements nodes and links together; an element beyond
// that is not taken, and the graph remembers that it is incomplete.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zembrova::output {

// How much of a vertex the result showed.
enum class Seen : std::uint8_t {
  kIdOnly,          // only as the end of an edge
  kKey,             // as a vertex key, a vertex of a path, or a vertex without properties
  kWithProperties,  // as a vertex with its properties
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
  // The documented bound of the graph formats: nodes and links together.
  static constexpr std::size_t kMaxElements = 2'000'000;
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit Graph(std::size_t max_elements = kMaxElements) : max_elements_(max_elements) {}

  // Adds the vertex as `seen` (a vertex already there is only raised to what it is seen as now).
  // Returns its node, or kNone when the bound left no room for it. With kWithProperties the
  // caller then gives its property texts to set_properties when wants_properties(node).
  std::uint32_t add_vertex(const VertexId& vertex, Seen seen);
  // Adds the edge with its ends; returns its link or kNone when there is no room for all three.
  std::uint32_t add_edge(const EdgeId& edge);
  // Whether a node (or link) given by add_vertex (add_edge) has no properties yet.
  bool wants_properties(std::uint32_t node) const;
  bool link_wants_properties(std::uint32_t link) const;
  // Sets the properties of an element that wants them.
  void set_properties(std::uint32_t node, const std::vector<std::string>& texts);
  void set_link_properties(std::uint32_t link, const std::vector<std::string>& texts);
  // Names the properties of the vertices (edges) labelled `label`, by position: a schema value
  // of the statement gives them. The first naming of a label is kept.
  void name_vertex_properties(std::string_view label, std::vector<std::string> names);
  void name_edge_properties(std::string_view label, std::vector<std::string> names);

  // Whether an element was left out because of the bound.
  bool incomplete() const { return incomplete_; }
  std::size_t max_elements() const { return max_elements_; }
  std::size_t element_count() const { return nodes_.size() + links_.size(); }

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
  // The name of the property at `position` of an element of this label: the schema's name, or
  // else the position counted from 1.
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
  // The node of the vertex, or kNone.
  std::uint32_t existing_node(const VertexId& vertex);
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

  std::size_t max_elements_;
  bool incomplete_ = false;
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
  std::vector<std::string> labels_;
  ByText<std::uint32_t> label_numbers_;
  ByText<std::vector<std::string>> vertex_names_;
  ByText<std::vector<std::string>> edge_names_;
};

}  // namespace zembrova::output
