// Rendering speed of the text table: a 10,000-row by 5-column batch written to /dev/null, beside
// a plain fixed-width formatting loop over the same rows (the floor for any table layout), and
// the whole protocol batch printer (value texts plus table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "memory_settings_main.h"
#include "output/result_table.h"
#include "text/text_table.h"

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 5;

using Rows = std::vector<std::vector<std::string>>;

const Rows& sample_rows() {
  static const Rows rows = [] {
    Rows out;
    out.reserve(kRows);
    for (int r = 0; r < kRows; ++r) {
      out.push_back({std::to_string(r), "name_" + std::to_string(r * 7919 % 100000),
                     std::to_string(r * 0.25), r % 3 == 0 ? "true" : "false",
                     "city " + std::string(static_cast<std::size_t>(r % 12), 'x')});
    }
    return out;
  }();
  return rows;
}

std::FILE* dev_null() {
  static std::FILE* file = std::fopen("/dev/null", "w");
  return file;
}

// Rendering a table already filled: layout, one write, flush.
void BM_TextTableRender(benchmark::State& state) {
  zembrova::text::TextTable table;
  table.set_title({"id", "name", "score", "active", "city"});
  for (const auto& row : sample_rows()) table.add_row(row);
  std::string out;
  for (auto _ : state) {
    out.clear();
    table.render(out);
    std::fwrite(out.data(), 1, out.size(), dev_null());
    std::fflush(dev_null());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TextTableRender)->Unit(benchmark::kMillisecond);

// Filling the table from copies of the rows, then print().
void BM_TextTable(benchmark::State& state) {
  const Rows& rows = sample_rows();
  for (auto _ : state) {
    zembrova::text::TextTable table;
    table.set_title({"id", "name", "score", "active", "city"});
    for (const auto& row : rows) table.add_row(row);
    table.print(dev_null());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TextTable)->Unit(benchmark::kMillisecond);

// BM_TextTable as on a terminal: every cell checked for control characters (none here).
void BM_TextTableVisible(benchmark::State& state) {
  const Rows& rows = sample_rows();
  for (auto _ : state) {
    zembrova::text::TextTable table(zembrova::text::Controls::kVisible);
    table.set_title({"id", "name", "score", "active", "city"});
    for (const auto& row : rows) table.add_row(row);
    table.print(dev_null());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TextTableVisible)->Unit(benchmark::kMillisecond);

// Byte-length widths, every cell padded into its column, one write: no borders between rows,
// no multi-line cells, no display widths.
void BM_FixedWidthLoop(benchmark::State& state) {
  const Rows& rows = sample_rows();
  const std::vector<std::string> title = {"id", "name", "score", "active", "city"};
  std::string out;
  for (auto _ : state) {
    std::vector<std::size_t> widths(kColumns);
    for (int c = 0; c < kColumns; ++c) widths[c] = title[c].size();
    for (const auto& row : rows) {
      for (int c = 0; c < kColumns; ++c) widths[c] = std::max(widths[c], row[c].size());
    }
    out.clear();
    const auto line = [&](const std::vector<std::string>& cells) {
      for (int c = 0; c < kColumns; ++c) {
        out += cells[c];
        out.append(widths[c] - cells[c].size() + 1, ' ');
      }
      out.push_back('\n');
    };
    line(title);
    for (const auto& row : rows) line(row);
    std::fwrite(out.data(), 1, out.size(), dev_null());
    std::fflush(dev_null());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FixedWidthLoop)->Unit(benchmark::kMillisecond);

void BM_DataSetMsgPrinter(benchmark::State& state) {
  common::DataSetMsg data;
  for (const char* name : {"id", "name", "score", "active", "city"}) data.add_header(name);
  for (int r = 0; r < kRows; ++r) {
    auto* row = data.add_row();
    row->add_value()->set_valuei64(r);
    row->add_value()->set_valuestr("name_" + std::to_string(r * 7919 % 100000));
    row->add_value()->set_valuedouble(r * 0.25);
    row->add_value()->set_valuebool(r % 3 == 0);
    row->add_value()->set_valuestr("city " + std::string(static_cast<std::size_t>(r % 12), 'x'));
  }
  const std::string bytes = data.SerializeAsString();
  zembrova::protocol::DataSetView view;
  view.add(bytes);
  std::string out;
  for (auto _ : state) {
    out.clear();
    zembrova::output::render_table(view, true, out);
    std::fwrite(out.data(), 1, out.size(), dev_null());
    std::fflush(dev_null());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DataSetMsgPrinter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
