#pragma once
// Reading the graph elements of result cells into a Graph, whichever result form carried them:
// vertices, edges, vertex and edge keys, paths (the start vertex, then per step its vertex and
// its edge), the elements of lists at any depth, and the property names of vertex and edge
// schema values. A property is given as the text a table cell shows for it nested in an
// element. An element with an absent key (a protocol message without its vid or eid) is left
// out; the rest of the cell is still read. The property names of schema values are also kept
// for the session, when it keeps them (output/property_names.h).

#include <string>
#include <vector>

#include "output/batch.h"
#include "output/graph.h"
#include "output/property_names.h"

namespace zembrova::output {

class GraphCells {
 public:
  // `kept`: where the session keeps the names of schema values, or nullptr; it outlives this.
  explicit GraphCells(Graph& graph, PropertyNames* kept = nullptr) : graph_(graph), kept_(kept) {}

  // Adds the elements of every cell of the batch.
  void add_batch(const Batch& batch);
  // Adds the elements of one cell.
  void add(const CellValue& value);

 private:
  Graph& graph_;
  PropertyNames* kept_;
  std::vector<std::string> texts_;  // property texts, reused from element to element
};

}  // namespace zembrova::output
