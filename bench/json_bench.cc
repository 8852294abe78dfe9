// JSON cells: parsing 10,000 documents as a MessagePack batch's Json values are parsed, and
// writing them in their table text and in their jsonl form. The documents mix integers, decimals
// with exponents, texts, nested arrays and objects.
//
//   ./build/bench/json_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "memory_settings_main.h"
#include "output/value_json.h"
#include "value/json_value.h"
#include "value/value.h"

namespace {

using zembrova::value::JsonValue;
using zembrova::value::Value;
using zembrova::value::ValueKind;

constexpr int kDocuments = 10000;

// The lambda runs once, on the first call, and later calls return a reference to the same vector,
// so every benchmark here works on identical documents.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> out = [] {
    std::vector<std::string> documents;
    for (int i = 0; i < kDocuments; ++i) {
      const std::string n = std::to_string(i);
      // For i = 31 this gives id 31, score 31.25, ratio 1.5e-1 (31 % 30 = 1) and x -31. The
      // literals are raw, so the tag's \n stays a two-character JSON escape, and z has 23 digits,
      // more than a 64-bit integer holds.
      documents.push_back(R"({"id": )" + n + R"(, "name": "person-)" + n + R"(", "score": )" + n +
                          R"(.25, "ratio": 1.5e-)" + std::to_string(i % 30) +
                          R"(, "tags": ["a", "b\n"], "pos": {"x": -)" + n +
                          R"(, "y": 0.1, "z": 12345678901234567890123}, "ok": true})");
    }
    return documents;
  }();
  return out;
}

const std::vector<Value>& cells() {
  static const std::vector<Value> out = [] {
    std::vector<Value> values;
    for (const std::string& text : texts()) {
      // The parse result is dereferenced unchecked, so any edit to the documents must leave them
      // valid JSON.
      values.push_back(Value::make<ValueKind::Json>(*JsonValue::parse(text)));
    }
    return values;
  }();
  return out;
}

void BM_JsonParse(benchmark::State& state) {
  std::int64_t bytes = 0;
  // Summed ahead of the timed loop, which also gets the documents built before timing starts.
  for (const std::string& text : texts()) bytes += static_cast<std::int64_t>(text.size());
  for (auto _ : state) {
    for (const std::string& text : texts()) {
      // The result dies at the end of each pass, so the time covers freeing the parsed value as
      // well as building it.
      auto parsed = JsonValue::parse(text);
      benchmark::DoNotOptimize(parsed);
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_JsonParse)->Unit(benchmark::kMillisecond);

// The text the table, csv, tsv and vertical forms show.
void BM_JsonTableText(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    // Clearing normally keeps the string's capacity, so later iterations append without growing
    // the buffer again.
    out.clear();
    for (const Value& cell : cells()) out += cell.get<ValueKind::Json>().compact_text();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_JsonTableText)->Unit(benchmark::kMillisecond);

void BM_JsonJsonl(benchmark::State& state) {
  // Left empty, as the cells are all Json values; it only fills the parameter append_json takes.
  const zembrova::value::LabelMap labels;
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const Value& cell : cells()) zembrova::output::append_json(out, cell, labels);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_JsonJsonl)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
