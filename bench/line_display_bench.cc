// One redraw of the line being edited, as the console's redisplay makes it on every key: the
// line's paints (console/line_paint.h) and the bytes that draw it (console/line_display.h), for a
// statement of 10,000 characters at 80 columns with the cursor in its middle; written in ASCII,
// and with a third of its words in CJK. The goal is well within a 16 ms frame.
// Run: build-DIR/bench/line_display_bench --benchmark_repetitions=10 (see bench/README.md).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/line_display.h"
#include "console/line_paint.h"
#include "memory_settings_main.h"

namespace zembrova::bench {
namespace {

constexpr std::size_t kCharacters = 10'000;

// A statement of `kCharacters` characters made of one clause over and over.
std::string statement(std::string_view clause) {
  std::string text = "MATCH ";
  std::size_t characters = 6;
  while (characters < kCharacters) {
    for (std::size_t at = 0; at < clause.size() && characters < kCharacters; ++at) {
      text += clause[at];
      // Count characters, not bytes: a UTF-8 lead byte or an ASCII byte starts one.
      if ((static_cast<unsigned char>(clause[at]) & 0xc0) != 0x80) ++characters;
    }
  }
  return text;
}

// `paint`: the paints made in each redraw, else once before (the drawing alone is measured).
void redraw(benchmark::State& state, const std::string& line, bool paint = true) {
  const std::size_t cursor = line.size() / 2;
  std::size_t bytes = 0;
  std::vector<console::PaintSpan> paints = console::paint_line("", line, cursor);
  for (auto _ : state) {
    if (paint) paints = console::paint_line("", line, cursor);
    const console::LineDrawing drawing = console::draw_line({.prompt = "root@zembrova [1]> ",
                                                             .line = line,
                                                             .cursor = cursor,
                                                             .paints = paints,
                                                             .width = 80,
                                                             .prompt_shown = true});
    bytes = drawing.bytes.size();
    benchmark::DoNotOptimize(drawing.bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_RedrawAscii(benchmark::State& state) {
  redraw(state, statement("(p:person {name: 'Ann', age: 42})-[:knows]->(q) WHERE q.age > 3 "
                          "RETURN p.name, $limit /* note */ "));
}
BENCHMARK(BM_RedrawAscii)->Unit(benchmark::kMicrosecond);

void BM_RedrawWide(benchmark::State& state) {
  redraw(state, statement("(p:人物 {名字: '数据库', age: 42})-[:认识]->(q) WHERE q.年龄 > 3 "
                          "RETURN p.名字, $limit /* 注释 */ "));
}
BENCHMARK(BM_RedrawWide)->Unit(benchmark::kMicrosecond);

void BM_DrawOnlyAscii(benchmark::State& state) {
  redraw(state,
         statement("(p:person {name: 'Ann', age: 42})-[:knows]->(q) WHERE q.age > 3 "
                   "RETURN p.name, $limit /* note */ "),
         false);
}
BENCHMARK(BM_DrawOnlyAscii)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembrova::bench

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
