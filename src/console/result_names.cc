/*
 * Turns a result batch into completion names in two stages. statement_labels first indexes what
 * the statement says of its variables, as two sorted lists; learn_result then matches the column
 * names against those lists by binary search and walks the cells with a NameGatherer. The gatherer
 * carries one budget through the whole batch, so nested values draw on the same count as the cells
 * that hold them. All that is found goes into the caller's SessionNames.
 */
#include "console/result_names.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "output/value_walk.h"

namespace zembrova::console {
namespace {

// The visitor that adds the names a value shows, while its budget of values lasts.
class NameGatherer : public output::PassOverScalars {
 public:
  NameGatherer(SessionNames& names, std::size_t budget) : names_(names), budget_(budget) {}

  // Whether one more value may be visited; counts it.
  bool take() {
    // A spent budget stays at zero, so each later call fails too and the unsigned count cannot
    // wrap round.
    if (budget_ == 0) return false;
    --budget_;
    return true;
  }

  template <typename List>
  void list(const List& values) {
    // The size is tested before take(), so the end of a list costs nothing. With 4 values left, a
    // cell holding a list of 10 items takes one for itself and three for items, and the batch's
    // next cell is then refused.
    for (std::size_t i = 0; i < values.size() && take(); ++i) output::walk(values.item(i), *this);
  }
  void vertex_key(const output::KeyView& key) {
    if (key.named) names_.add(NameKind::kVertexLabel, key.label);
  }
  void edge_key(const output::EdgeKeyView& key) {
    if (key.named) names_.add(NameKind::kEdgeLabel, key.label);
    // The end vertices are named without a take() of their own: an edge has at most two, so the
    // work stays fixed.
    if (key.has_src) vertex_key(key.src);
    if (key.has_dst) vertex_key(key.dst);
  }
  // The properties of a vertex or an edge come without their names.
  template <typename List>
  void vertex(const output::KeyView* key, const List&) {
    if (key != nullptr) vertex_key(*key);
  }
  template <typename List>
  void edge(const output::EdgeKeyView* key, const List&) {
    if (key != nullptr) edge_key(*key);
  }
  template <typename Path>
  void path(const Path& path) {
    output::KeyView vertex;
    output::EdgeKeyView edge;
    if (path.start(vertex)) vertex_key(vertex);
    // A step costs one value, though it may name both a vertex and an edge; the start vertex is
    // covered by what the path itself cost.
    for (std::size_t i = 0; i < path.step_count() && take(); ++i) {
      if (path.step_vertex(i, vertex)) vertex_key(vertex);
      if (path.step_edge(i, edge)) edge_key(edge);
    }
  }
  template <typename Path, typename List>
  void path_with_properties(const Path* path, const List&) {
    if (path != nullptr) this->path(*path);
  }

  void schema(const common::GraphMsg& graph) { names_.add(NameKind::kOther, graph.graph_name()); }
  void schema(const common::VertexSchemaMsg& vertex) {
    const std::string_view label = vertex.vertex_type_name();
    names_.add(NameKind::kVertexLabel, label);
    properties(label, vertex.properties());
    indexes(label, vertex.indexes());
  }
  void schema(const common::EdgeSchemaMsg& edge) {
    const std::string_view label = edge.edge_type_name();
    names_.add(NameKind::kEdgeLabel, label);
    properties(label, edge.properties());
    indexes(label, edge.indexes());
    for (const common::VertexTypePairMsg& pair : edge.vertex_type_pair()) {
      if (!take()) return;
      schema(pair);
    }
  }
  // An index that comes on its own has no label to file its properties under, so they are added
  // with an empty one. The parameter hides the method of the same name, hence this->.
  void schema(const common::IndexSchemaMsg& index) { this->index({}, index); }
  void schema(const common::VertexTypePairMsg& pair) {
    names_.add(NameKind::kVertexLabel, pair.from_name());
    names_.add(NameKind::kVertexLabel, pair.to_name());
  }

 private:
  template <typename Properties>
  void properties(std::string_view label, const Properties& properties) {
    for (const auto& property : properties) {
      if (!take()) return;
      names_.add_property(label, property.property_name());
    }
  }
  template <typename Indexes>
  void indexes(std::string_view label, const Indexes& indexes) {
    for (const common::IndexSchemaMsg& index : indexes) {
      if (!take()) return;
      this->index(label, index);
    }
  }
  void index(std::string_view label, const common::IndexSchemaMsg& index) {
    names_.add(NameKind::kOther, index.index_name());
    properties(label, index.properties());
  }

  SessionNames& names_;
  std::size_t budget_;
};

// Leaves the label out, so that a probe with an empty label matches each binding of its variable.
bool by_variable(const Binding& a, const Binding& b) { return a.variable < b.variable; }

// The bindings of `variable` among bindings sorted by variable.
std::span<const Binding> bindings_of(std::span<const Binding> sorted, std::string_view variable) {
  const auto [first, last] =
      std::equal_range(sorted.begin(), sorted.end(), Binding{variable, {}}, by_variable);
  return {first, last};
}

void learn_column(std::string_view column, const StatementLabels& statement, SessionNames& names) {
  names.add(NameKind::kOther, column);
  // The last dot divides the name: "a.b.c" is looked up as variable "a.b" with property "c".
  const std::size_t dot = column.rfind('.');
  if (dot == std::string_view::npos) {
    const auto [first, last] =
        std::equal_range(statement.properties.begin(), statement.properties.end(),
                         StatementLabels::Property{column, {}},
                         [](const auto& a, const auto& b) { return a.property < b.property; });
    // With reads {joined, company} and {joined, person}, the column "joined" is added under both
    // labels; a column the statement does not read this way adds no property.
    for (auto read = first; read != last; ++read) names.add_property(read->label, column);
    return;
  }
  const std::string_view owner = column.substr(0, dot);
  const std::string_view property = column.substr(dot + 1);
  const std::span<const Binding> bound = bindings_of(statement.bindings, owner);
  if (bound.empty()) names.add_property({}, property);
  for (const Binding& binding : bound) names.add_property(binding.label, property);
}

}  // namespace

StatementLabels statement_labels(std::string_view statement) {
  StatementLabels labels;
  labels.bindings = bound_labels(statement);
  // Must come before the loop below, as bindings_of searches by halves and needs sorted input.
  // Bindings of one variable keep the order bound_labels gave them.
  std::stable_sort(labels.bindings.begin(), labels.bindings.end(), by_variable);
  for (const PropertyRead& read : property_reads(statement)) {
    // A variable bound to two labels gives two entries for one read, and an unbound one gives
    // none.
    for (const Binding& binding : bindings_of(labels.bindings, read.variable)) {
      labels.properties.push_back({read.property, binding.label});
    }
  }
  std::stable_sort(labels.properties.begin(), labels.properties.end(),
                   [](const auto& a, const auto& b) { return a.property < b.property; });
  return labels;
}

void learn_result(const output::Batch& batch, const value::LabelMap& labels,
                  const StatementLabels& statement, SessionNames& names, const ResultScan& scan) {
  for (std::size_t column = 0; column < batch.column_count(); ++column) {
    learn_column(batch.column_name(column), statement, names);
  }
  for (const auto& [id, label] : labels) names.add(NameKind::kOther, label);
  // Made once, outside the loops, so that the budget spans all rows instead of starting afresh
  // with each.
  NameGatherer gatherer(names, scan.values);
  const std::size_t rows = std::min(batch.row_count(), scan.rows);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t cell = 0; cell < batch.cell_count(row); ++cell) {
      // Leaves both loops at once, since no later cell could be visited either; the names gathered
      // so far are kept.
      if (!gatherer.take()) return;
      output::walk(batch.value(row, cell), gatherer);
    }
  }
}

}  // namespace zembrova::console
