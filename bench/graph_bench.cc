// The graph formats over 1,000,000 edges: 100 MessagePack batches of 10,000 rows, each row one
// edge with one property, between 1,000 vertices (every ordered pair once), gathered by the dot
// and the graphml writer and written to /dev/null at the statement's end. Reports the heap the
// gathered graph holds (mallinfo2, taken just before it is written) per element: 1,001,000
// elements, the edges and the vertices their ends bring.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "memory_settings_main.h"
#include "output/batch.h"
#include "output/result_writer.h"
#include "value/data_set.h"

namespace {

using zembrova::format::Format;
using zembrova::value::Value;
using zembrova::value::ValueKind;

constexpr int kVertices = 1000;
constexpr int kBatches = 100;
constexpr int kRows = 10000;

std::FILE* dev_null() {
  static std::FILE* file = std::fopen("/dev/null", "w");
  return file;
}

Value edge(int n) {
  zembrova::value::Edge edge;
  edge.edge_id.src_vertex_key.id = std::int64_t{n % kVertices};
  edge.edge_id.src_vertex_key.type_id = 1;
  edge.edge_id.dst_vertex_key.id = std::int64_t{n / kVertices};
  edge.edge_id.dst_vertex_key.type_id = 1;
  edge.edge_id.type_id = 2;
  edge.properties.push_back(Value::make<ValueKind::Int32>(2000 + n % 25));
  return Value::make<ValueKind::Edge>(std::move(edge));
}

void BM_GraphOf1MEdges(benchmark::State& state, Format format) {
  const zembrova::value::LabelMap labels = {{1, "person"}, {2, "knows"}};
  zembrova::value::DataSet batch{{"e"}, std::vector<zembrova::value::Row>(kRows)};
  double bytes_per_element = 0;
  for (auto _ : state) {
    const auto writer = zembrova::output::make_result_writer(format, dev_null());
    const std::size_t heap_before = mallinfo2().uordblks;
    for (int b = 0; b < kBatches; ++b) {
      state.PauseTiming();
      for (int r = 0; r < kRows; ++r) batch.rows[r].data.assign(1, edge(b * kRows + r));
      state.ResumeTiming();
      if (writer->write_batch(zembrova::output::RecordBatch(batch, labels))) {
        state.SkipWithError("write failed");
      }
    }
    bytes_per_element =
        static_cast<double>(mallinfo2().uordblks - heap_before) / (kVertices + kBatches * kRows);
    if (writer->finish()) state.SkipWithError("write failed");
  }
  state.counters["bytes_per_element"] = bytes_per_element;
}

BENCHMARK_CAPTURE(BM_GraphOf1MEdges, dot, Format::kDot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GraphOf1MEdges, graphml, Format::kGraphml)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
