// The completion learner of the interactive extras: learning the names of a batch of 100,000
// distinct column names not seen before (what a wide result shows), learning from a batch of
// 10,000 rows of vertices and edges (the values of its first rows walked), and completing an
// empty word (Tab-Tab) anywhere and after "p." of a bound variable once 20 wide batches have been
// learnt, when the names kept are as many as the console keeps. Run:
// build-DIR/bench/completion_bench (see bench/README.md).

#include <benchmark/benchmark.h>

#include <string>

#include "console/completion.h"
#include "memory_settings_main.h"
#include "output/batch.h"
#include "protocol/result_view.h"
#include "value/data_set.h"

namespace zembrova::bench {
namespace {

constexpr int kColumns = 100'000;
constexpr int kBatches = 20;

// A batch without rows whose columns are named "s<batch>_column_<j>".
value::DataSet wide_columns(int batch) {
  value::DataSet data;
  for (int j = 0; j < kColumns; ++j) {
    data.column_names.push_back("s" + std::to_string(batch) + "_column_" + std::to_string(j));
  }
  return data;
}

void BM_LearnWideBatch(benchmark::State& state) {
  ProcManager procedures;
  console::Completer completer(procedures);
  const value::LabelMap labels;
  // Two batches in turn: each time names unknown to the completer (beyond the names kept).
  const value::DataSet data[] = {wide_columns(0), wide_columns(1)};
  std::size_t next = 0;
  for (auto _ : state) {
    completer.learn(output::RecordBatch(data[next], labels), labels);
    next = 1 - next;
  }
  state.SetItemsProcessed(state.iterations() * kColumns);
}
BENCHMARK(BM_LearnWideBatch)->Unit(benchmark::kMillisecond);

void BM_CompleteEverything(benchmark::State& state) {
  ProcManager procedures;
  console::Completer completer(procedures);
  const value::LabelMap labels;
  for (int batch = 0; batch < kBatches; ++batch) {
    completer.learn(output::RecordBatch(wide_columns(batch), labels), labels);
  }
  std::size_t offered = 0;
  for (auto _ : state) {
    offered = completer.complete("", "").words.size();
    benchmark::DoNotOptimize(offered);
  }
  state.counters["words"] = static_cast<double>(offered);
}
BENCHMARK(BM_CompleteEverything)->Unit(benchmark::kMillisecond);

// A protocol batch of 10,000 rows, each a vertex, an edge and a list of ten vertices, every
// label a new one.
std::string element_rows() {
  common::DataSetMsg data;
  for (const char* column : {"p", "k", "friends"}) data.add_header(column);
  const auto vid = [](common::VidMsg& key, int id, const std::string& label) {
    key.set_id_int(id);
    key.set_label(label);
  };
  for (int row = 0; row < 10'000; ++row) {
    common::ArrayMsg* cells = data.add_row();
    const std::string label = "label_" + std::to_string(row);
    vid(*cells->add_value()->mutable_valuevertex()->mutable_vid(), row, label);
    common::EidMsg* eid = cells->add_value()->mutable_valueedge()->mutable_eid();
    vid(*eid->mutable_src_vid(), row, label);
    vid(*eid->mutable_dst_vid(), row + 1, label);
    eid->set_label("edge_" + std::to_string(row));
    common::ArrayMsg* friends = cells->add_value()->mutable_valuearray();
    for (int item = 0; item < 10; ++item) {
      vid(*friends->add_value()->mutable_valuevertex()->mutable_vid(), item, label);
    }
  }
  return data.SerializeAsString();
}

void BM_LearnElementRows(benchmark::State& state) {
  ProcManager procedures;
  console::Completer completer(procedures);
  const std::string bytes = element_rows();
  protocol::DataSetView view;
  view.add(bytes);
  for (auto _ : state) completer.learn(output::ProtocolBatch(view), {});
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(view.row_count()));
}
BENCHMARK(BM_LearnElementRows)->Unit(benchmark::kMicrosecond);

void BM_CompleteBoundProperty(benchmark::State& state) {
  ProcManager procedures;
  console::Completer completer(procedures);
  const value::LabelMap labels;
  // Property columns of person ("p.s<batch>_column_<j>") in turn with other columns.
  completer.begin_result("MATCH (p:person) RETURN p");
  for (int batch = 0; batch < kBatches; ++batch) {
    value::DataSet data = wide_columns(batch);
    if (batch % 2 == 0) {
      for (std::string& name : data.column_names) name.insert(0, "p.");
    }
    completer.learn(output::RecordBatch(data, labels), labels);
  }
  std::size_t offered = 0;
  for (auto _ : state) {
    offered = completer.complete("MATCH (p:person) WHERE p.name = 'x' RETURN p.", "").words.size();
    benchmark::DoNotOptimize(offered);
  }
  state.counters["words"] = static_cast<double>(offered);
}
BENCHMARK(BM_CompleteBoundProperty)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zembrova::bench

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
