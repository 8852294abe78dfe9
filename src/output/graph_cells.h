#pragma once
// Reading the graph elements of result cells into a Graph, whichever result form carried them:
// vertices, edges, vertex and edge keys, paths (the start vertex, then per step its vertex and
// its edge), the elements of lists at any depth, and the property names of vertex and edge
// schema values. A property is given as the text a table cell shows for it nested in an
// element. An element with an absent key (a protocol message without its vid or eid) is left
// out; the rest of the cell is still read.

#include <string>
#include <vector>

#include "output/batch.h"
#include "output/graph.h"

namespace zembrova::output {

class GraphCells {
 public:
  explicit GraphCells(Graph& graph) : graph_(graph) {}

  // Adds the elements of every cell of the batch.
  void add_batch(const Batch& batch);
  // Adds the elements of one cell.
  void add(const CellValue& value);

 private:
  Graph& graph_;
  std::vector<std::string> texts_;  // property texts, reused from element to element
};

}  // namespace zembrova::output
