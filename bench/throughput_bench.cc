// Result throughput of the console binary: a statement of 5-column rows served by the stand-in
// server in batches of 10,000, as MessagePack and as protobuf result sets, console output to
// /dev/null. Reports rows per second and the console's peak resident memory (ru_maxrss).
// Run: build-DIR/bench/throughput_bench (see bench/README.md).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "console_run.h"

namespace zembrova::bench {
namespace {

constexpr int kBatchRows = 10000;
constexpr int kColumns = 5;

std::string generated(const std::string& statement, int rows, const std::string& form) {
  return R"({"statement": ")" + statement + R"(", "generate": {"rows": )" + std::to_string(rows) +
         R"(, "batch": )" + std::to_string(kBatchRows) + R"(, "columns": )" +
         std::to_string(kColumns) + R"(, "form": ")" + form + R"("}})";
}

std::string statement_for(const std::string& form, long rows) {
  return form + "_" + std::to_string(rows);
}

const Standin& server() {
  static const Standin standin(
      R"({"statements": [)" + generated("EMPTY", 0, "msgpack") + "," +
      generated(statement_for("msgpack", 1000000), 1000000, "msgpack") + "," +
      generated(statement_for("protobuf", 1000000), 1000000, "protobuf") + "," +
      generated(statement_for("msgpack", 100000), 100000, "msgpack") + "," +
      generated(statement_for("protobuf", 100000), 100000, "protobuf") + "]}");
  return standin;
}

// Start-up, login, one empty statement and logout: the part of a run that is not result traffic.
double fixed_cost_seconds() {
  double best = 1e9;
  for (int i = 0; i < 3; ++i)
    best = std::min(best, run_console(server().endpoint(), "EMPTY").seconds);
  return best;
}

// Runs the statement once per iteration and reports its rates and peak memory.
void measure_runs(benchmark::State& state, long rows, const std::string& statement) {
  const double fixed = fixed_cost_seconds();
  double seconds = 0;
  long peak_kib = 0;
  long runs = 0;
  for (auto _ : state) {
    const ConsoleRun run = run_console(server().endpoint(), statement);
    if (run.status != 0) {
      state.SkipWithError("the console failed");
      return;
    }
    state.SetIterationTime(run.seconds);
    seconds += run.seconds;
    peak_kib = std::max(peak_kib, run.peak_rss_kib);
    ++runs;
  }
  const double all_rows = static_cast<double>(rows * runs);
  state.counters["rows_per_s"] = all_rows / seconds;
  state.counters["net_rows_per_s"] = all_rows / (seconds - runs * fixed);
  state.counters["peak_rss_MiB"] = peak_kib / 1024.0;
  state.counters["fixed_ms"] = fixed * 1000;
}

void BM_ConsoleThroughput(benchmark::State& state, const std::string& form) {
  const long rows = state.range(0);
  measure_runs(state, rows, statement_for(form, rows));
}

// The statement of 1,000,000 rows in each output format (ZEMBROVA_OUTPUT_FORMAT, which the
// console started takes from this process), side by side for both forms.
void BM_ConsoleFormat(benchmark::State& state, const std::string& form, const std::string& format) {
  constexpr long kRows = 1000000;
  setenv("ZEMBROVA_OUTPUT_FORMAT", format.c_str(), 1);
  measure_runs(state, kRows, statement_for(form, kRows));
  unsetenv("ZEMBROVA_OUTPUT_FORMAT");
}

BENCHMARK_CAPTURE(BM_ConsoleThroughput, msgpack, std::string("msgpack"))
    ->Arg(1000000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ConsoleThroughput, protobuf, std::string("protobuf"))
    ->Arg(1000000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zembrova::bench

int main(int argc, char** argv) {
  for (const char* form : {"msgpack", "protobuf"}) {
    for (const char* format : {"table", "csv", "tsv", "jsonl", "vertical"}) {
      benchmark::RegisterBenchmark((std::string("BM_ConsoleFormat/") + form + "/" + format).c_str(),
                                   zembrova::bench::BM_ConsoleFormat, std::string(form),
                                   std::string(format))
          ->Iterations(3)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
