// The line editor's work on each redraw of a long statement: the statement tokens of a
// 10,000-byte statement (ASCII, and CJK names and strings), and its paints, both as one line
// and as the last line of a statement whose earlier lines are carried into it.
// Run: build-DIR/bench/statement_tokens_bench (see bench/README.md).

#include <benchmark/benchmark.h>

#include <string>

#include "console/line_paint.h"
#include "memory_settings_main.h"
#include "text/statement_tokens.h"

namespace zembrova::bench {
namespace {

constexpr std::size_t kStatementBytes = 10'000;

// `clause` repeated to exactly kStatementBytes bytes (the last one cut short).
std::string statement_of(std::string_view clause) {
  std::string statement;
  while (statement.size() < kStatementBytes) statement += clause;
  statement.resize(kStatementBytes);
  return statement;
}

const std::string& ascii_statement() {
  static const std::string statement = statement_of(
      "MATCH (p:person {name: 'Ann', age: 42})-[e:knows|likes]->(q:city) "
      "WHERE p.age > 1.5e-3 AND q.`zip code` = $zip /* near */ RETURN p.name, count(q)\n");
  return statement;
}

const std::string& cjk_statement() {
  static const std::string statement = statement_of(
      "MATCH (人:人物 {名前: '東京都渋谷区'})-[:知人]->(友:人物) WHERE 友.年齢 > 20 RETURN "
      "友.名前\n");
  return statement;
}

void BM_StatementTokens(benchmark::State& state, const std::string& statement) {
  std::size_t tokens = 0;
  for (auto _ : state) {
    tokens = text::statement_tokens(statement).size();
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(statement.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK_CAPTURE(BM_StatementTokens, ascii, ascii_statement())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StatementTokens, cjk, cjk_statement())->Unit(benchmark::kMicrosecond);

// The whole statement as one line, the cursor after a closing bracket in its middle.
void BM_PaintOneLine(benchmark::State& state) {
  const std::string& line = ascii_statement();
  const std::size_t cursor = line.find(')', line.size() / 2) + 1;
  std::size_t spans = 0;
  for (auto _ : state) {
    spans = console::paint_line("", line, cursor).size();
    benchmark::DoNotOptimize(spans);
  }
  state.counters["spans"] = static_cast<double>(spans);
}
BENCHMARK(BM_PaintOneLine)->Unit(benchmark::kMicrosecond);

// The statement's last line after all the lines before it.
void BM_PaintLastLine(benchmark::State& state) {
  const std::string& statement = ascii_statement();
  const std::size_t line_feed = statement.rfind('\n');
  const std::string_view before = std::string_view(statement).substr(0, line_feed);
  const std::string_view line = std::string_view(statement).substr(line_feed + 1);
  std::size_t spans = 0;
  for (auto _ : state) {
    spans = console::paint_line(before, line, line.size()).size();
    benchmark::DoNotOptimize(spans);
  }
  state.counters["spans"] = static_cast<double>(spans);
}
BENCHMARK(BM_PaintLastLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembrova::bench

int main(int argc, char** argv) {
  return zembrova::bench::run_with_console_memory_settings(argc, argv);
}
