// Decoding and rendering of a MessagePack result batch of 10,000 mixed rows, beside
// msgpack-cxx's own unpacking of the same bytes into an object tree; the texts of 10,000 doubles,
// beside std::to_chars' shortest form of the same values.
//
//   ./build/bench/value_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <charconv>
#include <msgpack.hpp>
#include <string>
#include <vector>

#include "memory_settings_main.h"
#include "output/result_table.h"
#include "text/float_text.h"
#include "value/data_set.h"

namespace {

using zembrova::value::DataSet;
using zembrova::value::LabelMap;

constexpr int kRows = 10000;

// {index: ...} as the one-entry map of a union variant.
void variant(msgpack::packer<msgpack::sbuffer>& pk, int index) {
  pk.pack_map(1);
  pk.pack(index);
}

void vertex_key(msgpack::packer<msgpack::sbuffer>& pk, std::int64_t id) {
  pk.pack_array(4);
  variant(pk, 0);  // IntId
  pk.pack(id);
  pk.pack(8);
  pk.pack(id % 16);
  pk.pack(3);  // type id
}

// Rows of [Int64, String, Vertex with two properties, Double].
std::string make_batch() {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  pk.pack_array(2);
  pk.pack_array(4);
  for (const char* name : {"id", "name", "vertex", "score"}) pk.pack(std::string(name));
  pk.pack_array(kRows);
  for (int i = 0; i < kRows; ++i) {
    pk.pack_array(2);
    pk.pack_array(4);
    variant(pk, 3);
    pk.pack(std::int64_t{1000000} * i);
    variant(pk, 9);
    pk.pack("person-" + std::to_string(i));
    variant(pk, 12);
    pk.pack_array(2);
    vertex_key(pk, i);
    pk.pack_array(2);
    variant(pk, 4);
    pk.pack(i % 90);
    variant(pk, 17);
    pk.pack(std::string("city ") + std::to_string(i % 100));
    variant(pk, 8);
    pk.pack(i * 0.25);
    pk.pack(0);  // count
  }
  return std::string(buffer.data(), buffer.size());
}

const std::string& batch() {
  static const std::string bytes = make_batch();
  return bytes;
}

void report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * batch().size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
  state.counters["batch_bytes"] = static_cast<double>(batch().size());
}

void BM_MsgpackUnpackToObjectTree(benchmark::State& state) {
  const std::string& bytes = batch();
  for (auto _ : state) {
    msgpack::object_handle handle = msgpack::unpack(
        bytes.data(), bytes.size(), nullptr, nullptr,
        msgpack::unpack_limit(kRows + 16, kRows + 16, 1 << 20, 1 << 20, 1 << 20, 1024));
    benchmark::DoNotOptimize(handle.get());
  }
  report(state);
}
BENCHMARK(BM_MsgpackUnpackToObjectTree)->Unit(benchmark::kMillisecond);

void BM_DecodeBatch(benchmark::State& state) {
  const std::string& bytes = batch();
  for (auto _ : state) {
    auto decoded = DataSet::new_from_rmp_msg(bytes);
    if (!decoded) state.SkipWithError(decoded.error().carried().c_str());
    benchmark::DoNotOptimize(decoded);
  }
  report(state);
}
BENCHMARK(BM_DecodeBatch)->Unit(benchmark::kMillisecond);

void BM_DecodeAndRenderBatch(benchmark::State& state) {
  const std::string& bytes = batch();
  const LabelMap labels = {{3, "person"}};
  for (auto _ : state) {
    auto decoded = DataSet::new_from_rmp_msg(bytes);
    if (!decoded) state.SkipWithError(decoded.error().carried().c_str());
    std::string table;
    zembrova::output::render_table(*decoded, true, labels, table);
    benchmark::DoNotOptimize(table);
  }
  report(state);
}
BENCHMARK(BM_DecodeAndRenderBatch)->Unit(benchmark::kMillisecond);

// Double texts as the result tables show them: values with up to six decimals.
const std::vector<double>& doubles() {
  static const std::vector<double> values = [] {
    std::vector<double> out;
    std::uint64_t state = 42;
    for (int i = 0; i < kRows; ++i) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      out.push_back(static_cast<double>(state >> 20) / 1e6);
    }
    return out;
  }();
  return values;
}

// The console's plain text of each double (shortest digits, positional notation).
void BM_DoubleText(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const double value : doubles()) zembrova::text::append_float_text(out, value);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_DoubleText)->Unit(benchmark::kMicrosecond);

// For comparison: std::to_chars' shortest scientific text alone, which the positional text would
// still have to be made from.
void BM_DoubleToCharsScientific(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const double value : doubles()) {
      char text[32];
      out.append(text,
                 std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kRows));
}
BENCHMARK(BM_DoubleToCharsScientific)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
