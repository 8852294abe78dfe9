/*
 * Gathers one statement's graph from its batches and keeps it only if the statement finished.
 */
#include "console/last_graph.h"

namespace zembrova::console {

void LastGraph::begin() {
  finished_ = false;
  // Reset before the graph they fill.
  cells_.reset();
  graph_.reset();
  graph_.emplace(bounds_, &names_);
  cells_.emplace(*graph_, &names_);
}

void LastGraph::see(const output::Batch& batch) {
  if (cells_) cells_->add_batch(batch);
}

void LastGraph::end(bool finished) {
  finished_ = finished && graph_.has_value();
  cells_.reset();
  if (!finished_) graph_.reset();
}

}  // namespace zembrova::console
