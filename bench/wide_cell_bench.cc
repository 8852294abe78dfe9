// Peak memory of the console binary printing a result with one very wide text cell among many
// short rows, in every output format (ZEMBROVA_OUTPUT_FORMAT): every line of such a table is
// padded to the wide cell, and every vertical record heading is ruled to it, so these texts are
// rows times the cell's width (80 GB of table for a 4 MB cell and 10,000 rows). Output to
// /dev/null; reports the wall time and the console's peak resident memory (ru_maxrss).
// Run: build-DIR/bench/wide_cell_bench (see bench/README.md).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "console_run.h"

namespace zembrova::bench {
namespace {

// A statement named like "wide_4096k_10000" answered by one MessagePack batch: a text cell of
// `cell_kib` KiB, then short rows up to `rows` rows, then the (empty) label row.
std::string wide_statement(long cell_kib, long rows) {
  return "wide_" + std::to_string(cell_kib) + "k_" + std::to_string(rows);
}

std::string wide_entry(long cell_kib, long rows) {
  std::string data =
      R"([["text"], [[[{"String": ")" + std::string(cell_kib * 1024, 'w') + R"("}], 0])";
  for (long r = 1; r < rows; ++r) data += R"(, [[{"String": "short"}], 0])";
  data += R"(, [[{"Vector": []}, {"Vector": []}], 0]]])";
  return R"({"statement": ")" + wide_statement(cell_kib, rows) +
         R"(", "batches": [{"state": 3, "data": )" + data + "}]}";
}

const Standin& server() {
  static const Standin standin(R"({"statements": [)" + wide_entry(1024, 1000) + "," +
                               wide_entry(4096, 10000) + "]}");
  return standin;
}

constexpr std::array<const char*, 5> kFormats = {"table", "csv", "tsv", "jsonl", "vertical"};

void BM_WideCell(benchmark::State& state) {
  const char* format = kFormats[state.range(0)];
  const long cell_kib = state.range(1);
  const long rows = state.range(2);
  state.SetLabel(format);
  // The console inherits the benchmark's environment.
  setenv("ZEMBROVA_OUTPUT_FORMAT", format, 1);
  long peak_kib = 0;
  for (auto _ : state) {
    const ConsoleRun run = run_console(server().endpoint(), wide_statement(cell_kib, rows));
    if (run.status != 0) {
      state.SkipWithError("the console failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    peak_kib = std::max(peak_kib, run.peak_rss_kib);
  }
  state.counters["peak_rss_MiB"] = peak_kib / 1024.0;
}

BENCHMARK(BM_WideCell)
    ->ArgNames({"format", "cell_kib", "rows"})
    ->Apply([](benchmark::internal::Benchmark* bench) {
      for (long format = 0; format < static_cast<long>(kFormats.size()); ++format) {
        bench->Args({format, 1024, 1000});
        bench->Args({format, 4096, 10000});
      }
    })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zembrova::bench

BENCHMARK_MAIN();
