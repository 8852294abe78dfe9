#include "output/graph_cells.h"

#include "output/cell_text.h"
#include "output/value_walk.h"

namespace zembrova::output {
namespace {

// A vertex key as the graph keys it: a protocol vid without either id shows as "None" in its
// cell, and is keyed so; a type id the label row does not name is "None", as in the cells.
VertexId vertex_id(const KeyView& key) {
  const std::string_view label = key.named ? key.label : std::string_view("None");
  switch (key.id) {
    case KeyView::Id::kNumber:
      return {false, key.number, {}, label};
    case KeyView::Id::kText:
      return {true, 0, key.text, label};
    case KeyView::Id::kNone:
      break;
  }
  return {true, 0, "None", label};
}

EdgeId edge_id(const EdgeKeyView& key) {
  return {vertex_id(key.src), vertex_id(key.dst), key.named ? key.label : std::string_view("None"),
          key.rank};
}

template <typename Properties>
std::vector<std::string> property_names(const Properties& properties) {
  std::vector<std::string> names;
  for (const common::PropertyMsg& property : properties) names.push_back(property.property_name());
  return names;
}

// The visitor that adds the graph elements of a value; it passes over scalars.
class Gatherer : public PassOverScalars {
 public:
  Gatherer(Graph& graph, PropertyNames* kept, std::vector<std::string>& texts)
      : graph_(graph), kept_(kept), texts_(texts) {}

  template <typename List>
  void list(const List& values) {
    for (std::size_t i = 0; i < values.size(); ++i) walk(values.item(i), *this);
  }
  void vertex_key(const KeyView& key) { graph_.add_vertex(vertex_id(key), Seen::kKey); }
  void edge_key(const EdgeKeyView& key) { graph_.add_edge(edge_id(key)); }
  // The properties' texts are made only when the graph takes them (Graph::add_vertex).
  template <typename List>
  void vertex(const KeyView* key, const List& properties) {
    if (key == nullptr) return;
    graph_.add_vertex(
        vertex_id(*key), Seen::kWithProperties, [&]() -> const auto& { return texts(properties); });
  }
  template <typename List>
  void edge(const EdgeKeyView* key, const List& properties) {
    if (key == nullptr) return;
    graph_.add_edge(
        edge_id(*key), [&]() -> const auto& { return texts(properties); });
  }
  template <typename Path>
  void path(const Path& path) {
    KeyView vertex;
    EdgeKeyView edge;
    if (path.start(vertex)) vertex_key(vertex);
    for (std::size_t i = 0; i < path.step_count(); ++i) {
      if (path.step_vertex(i, vertex)) vertex_key(vertex);
      if (path.step_edge(i, edge)) edge_key(edge);
    }
  }
  template <typename Path, typename List>
  void path_with_properties(const Path* path, const List&) {
    if (path != nullptr) this->path(*path);
  }
  void schema(const common::VertexSchemaMsg& schema) {
    if (kept_ != nullptr) {
      kept_->learn(true, schema.vertex_type_name(), property_names(schema.properties()));
    }
    graph_.name_vertex_properties(schema.vertex_type_name(), property_names(schema.properties()));
  }
  void schema(const common::EdgeSchemaMsg& schema) {
    if (kept_ != nullptr) {
      kept_->learn(false, schema.edge_type_name(), property_names(schema.properties()));
    }
    graph_.name_edge_properties(schema.edge_type_name(), property_names(schema.properties()));
  }
  template <typename Message>
  void schema(const Message&) {}

 private:
  // The properties' texts as they show nested in an element.
  template <typename List>
  const std::vector<std::string>& texts(const List& properties) {
    texts_.clear();
    for (std::size_t i = 0; i < properties.size(); ++i) {
      append_nested_text(texts_.emplace_back(), properties.item(i));
    }
    return texts_;
  }

  Graph& graph_;
  PropertyNames* kept_;
  std::vector<std::string>& texts_;
};

}  // namespace

void GraphCells::add_batch(const Batch& batch) {
  for (std::size_t r = 0; r < batch.row_count(); ++r) {
    for (std::size_t c = 0; c < batch.cell_count(r); ++c) add(batch.value(r, c));
  }
}

void GraphCells::add(const CellValue& value) {
  Gatherer gatherer(graph_, kept_, texts_);
  walk(value, gatherer);
}

}  // namespace zembrova::output
