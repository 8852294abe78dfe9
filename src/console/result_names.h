#pragma once
// What Tab completion learns from a result batch: the labels of the vertices and edges its cells
// hold, the labels and property names of its schema values, and its column names, walked over
// the cells' values (output/value_walk.h) rather than read from their texts. Whatever a server
// sends, a batch costs a bounded number of steps.

#include <cstddef>
#include <string_view>
#include <vector>

#include "console/completion_context.h"
#include "console/completion_names.h"
#include "output/batch.h"
#include "value/data_set.h"

namespace zembrova::console {

// The bounds of the look at one batch.
struct ResultScan {
  // The rows looked at: enough for the names a result shows, without going through a large
  // result twice.
  std::size_t rows = 64;
  // The values visited in all the cells looked at together: cells, list items, path steps and
  // the properties and indexes of schema values. A schema of a few hundred labels fits; a cell of
  // a million list items costs no more than this.
  std::size_t values = 64 * 1024;
};

// What the statement of a result says of the names its columns show. The views are into the
// statement.
struct StatementLabels {
  // The labels the statement binds its variables to (bound_labels), sorted by variable.
  std::vector<Binding> bindings;
  // The properties the statement reads of its bound variables, each with the variable's label:
  // "p.joined" with p bound to person gives {joined, person}. Sorted by property.
  struct Property {
    std::string_view property;
    std::string_view label;
  };
  std::vector<Property> properties;
};
StatementLabels statement_labels(std::string_view statement);

// Adds to `names` what `batch` shows:
//   - each column name that is a name (as kOther), and the part after its last "." as a property
//     of each label the statement binds the part before it to ("p.name" of "MATCH (p:person)"),
//     or of no label known; a column without "." that the statement reads as a property of a
//     bound variable ("joined" of "MATCH (p:person) RETURN p.joined") as a property of its label;
//   - the names of the label map (MessagePack results) as kOther: they may be vertex or edge
//     labels;
//   - the labels of vertices, edges and paths (their keys too) in the first `scan.rows` rows;
//   - from schema values: a vertex or edge schema's label with its property and index property
//     names, the labels of its vertex type pairs and its index names; a graph's or an index's
//     name (kOther).
// Values beyond `scan.values` are passed over.
void learn_result(const output::Batch& batch, const value::LabelMap& labels,
                  const StatementLabels& statement, SessionNames& names,
                  const ResultScan& scan = {});

}  // namespace zembrova::console
