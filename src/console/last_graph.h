#pragma once
// LastGraph: the graph of the last statement's result in the interactive console, for \graph:
// its graph elements gathered as the dot format gathers them (output/graph_cells.h), within the
// same bounds, not its rows. A statement that fails or is cancelled leaves none. The schema
// values of every result add to the property names the session keeps, which the graph's
// properties are named by.

#include <optional>

#include "output/batch.h"
#include "output/graph.h"
#include "output/graph_cells.h"
#include "output/property_names.h"

namespace zembrova::console {

class LastGraph {
 public:
  // `names` is the session's and outlives this.
  explicit LastGraph(output::PropertyNames& names, output::GraphBounds bounds = {})
      : names_(names), bounds_(bounds) {}
  LastGraph(const LastGraph&) = delete;
  LastGraph& operator=(const LastGraph&) = delete;

  // A statement starts: the graph before it is dropped.
  void begin();
  // Each batch of the statement's result.
  void see(const output::Batch& batch);
  // The statement has ended; without a whole result its graph is dropped.
  void end(bool finished);

  // The graph of the last statement that finished, or nullptr (none ran, or the last one did
  // not finish).
  const output::Graph* graph() const { return finished_ ? &*graph_ : nullptr; }

 private:
  output::PropertyNames& names_;
  const output::GraphBounds bounds_;
  // Made anew for each statement, which frees what the one before took.
  std::optional<output::Graph> graph_;
  std::optional<output::GraphCells> cells_;
  bool finished_ = false;
};

}  // namespace zembrova::console
