// The completion learner of the interactive extras: learning the names of a batch of 100,000
// distinct column names not seen before (what a wide result shows), and completing an empty word
// (Tab-Tab) once 20 such batches have been learnt, when the names kept are as many as the console
// keeps. Run: build-DIR/bench/completion_bench (see bench/README.md).

#include <benchmark/benchmark.h>

#include <string>

#include "console/completion.h"
#include "memory_settings_main.h"
#include "output/batch.h"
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

}  // namespace
}  // namespace zembrova::bench

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
