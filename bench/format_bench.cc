// Writing one 10,000-row by 5-column batch to /dev/null in each output format, beside the text
// table of the same batch, for both result forms (protobuf DataSetMsg, read in place from its
// bytes, and MessagePack DataSet).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "memory_settings_main.h"
#include "output/batch.h"
#include "output/result_table.h"
#include "output/result_writer.h"
#include "value/data_set.h"

namespace {

using zembrova::format::Format;
using zembrova::value::Value;
using zembrova::value::ValueKind;

constexpr int kRows = 10000;

std::FILE* dev_null() {
  static std::FILE* file = std::fopen("/dev/null", "w");
  return file;
}

std::string name_of(int r) { return "name_" + std::to_string(r * 7919 % 100000); }
std::string city_of(int r) { return "city " + std::string(static_cast<std::size_t>(r % 12), 'x'); }

// The protobuf batch as the console holds it: its encoded bytes, read in place.
const zembrova::protocol::DataSetView& protocol_batch() {
  static const std::string bytes = [] {
    common::DataSetMsg out;
    for (const char* name : {"id", "name", "score", "active", "city"}) out.add_header(name);
    for (int r = 0; r < kRows; ++r) {
      auto* row = out.add_row();
      row->add_value()->set_valuei64(r);
      row->add_value()->set_valuestr(name_of(r));
      row->add_value()->set_valuedouble(r * 0.25);
      row->add_value()->set_valuebool(r % 3 == 0);
      row->add_value()->set_valuestr(city_of(r));
    }
    return out.SerializeAsString();
  }();
  static const zembrova::protocol::DataSetView view = [] {
    zembrova::protocol::DataSetView out;
    out.add(bytes);
    return out;
  }();
  return view;
}

const zembrova::value::DataSet& record_batch() {
  static const zembrova::value::DataSet data = [] {
    zembrova::value::DataSet out{{"id", "name", "score", "active", "city"}, {}};
    for (int r = 0; r < kRows; ++r) {
      out.rows.push_back(
          {{Value::make<ValueKind::Int64>(r), Value::make<ValueKind::String>(name_of(r)),
            Value::make<ValueKind::Double>(r * 0.25), Value::make<ValueKind::Boolean>(r % 3 == 0),
            Value::make<ValueKind::String>(city_of(r))},
           0});
    }
    return out;
  }();
  return data;
}

// The table as the console prints it: laid out, written in one piece, flushed.
void BM_Table(benchmark::State& state) {
  const bool protocol = state.range(0) == 0;
  const zembrova::value::LabelMap labels;
  std::string out;
  for (auto _ : state) {
    out.clear();
    if (protocol) {
      zembrova::output::render_table(protocol_batch(), true, out);
    } else {
      zembrova::output::render_table(record_batch(), true, labels, out);
    }
    std::fwrite(out.data(), 1, out.size(), dev_null());
    std::fflush(dev_null());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetLabel(protocol ? "protobuf" : "msgpack");
}
BENCHMARK(BM_Table)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One writer per statement, one batch per iteration (the writer keeps its buffers, as it does
// across the batches of a statement); written as to a file or, with Controls::kVisible, as to a
// terminal (the texts checked for control characters, none here).
void BM_Format(benchmark::State& state, Format format,
               zembrova::text::Controls controls = zembrova::text::Controls::kAsTheyAre) {
  const bool protocol = state.range(0) == 0;
  const zembrova::value::LabelMap labels;
  const std::unique_ptr<zembrova::output::ResultWriter> writer =
      zembrova::output::make_result_writer(format, dev_null(), controls);
  const zembrova::output::ProtocolBatch protocol_view(protocol_batch());
  const zembrova::output::RecordBatch record_view(record_batch(), labels);
  for (auto _ : state) {
    writer->write_batch(protocol ? static_cast<const zembrova::output::Batch&>(protocol_view)
                                 : record_view);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetLabel(protocol ? "protobuf" : "msgpack");
}
BENCHMARK_CAPTURE(BM_Format, csv, Format::kCsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, tsv, Format::kTsv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, jsonl, Format::kJsonl)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, vertical, Format::kVertical)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
constexpr auto kTerminal = zembrova::text::Controls::kVisible;
BENCHMARK_CAPTURE(BM_Format, csv_terminal, Format::kCsv, kTerminal)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, jsonl_terminal, Format::kJsonl, kTerminal)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Format, vertical_terminal, Format::kVertical, kTerminal)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
