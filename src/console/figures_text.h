#pragma once
// How the console's feedback lines show their figures: numbers with their thousands grouped
// ("1,234,000") and times in milliseconds with one decimal ("1,203.4 ms").

#include <cstdint>
#include <span>
#include <string>

#include "client/statement_progress.h"

namespace zembrova::console {

// 1234000 as "1,234,000".
std::string grouped(std::uint64_t number);

// 1203400 microseconds as "1,203.4 ms".
std::string millis_text(std::int64_t micros);

// The \timing line of a run that `progress` counted, with its line break:
//   "Time: 1,203.4 ms (first batch 12.1 ms), 1,000,000 rows"
// The time runs from the first request to the last batch, or to now when the run ended without
// its last batch; a run that got no batch has no first batch's time.
std::string timing_line(const StatementProgress& progress);

// A count shown to three figures or so with a decimal prefix: 999 as "999", 61,234,000 as
// "61 M", 2,412,000 as "2.4 M", 12,345 as "12 k".
std::string scaled(double number);

// The progress line's text (no line break) after `micros` of a run that `progress` counts, with
// the spinner's `frame`-th picture:
//   "⠹ 1,234,000 rows · 617 batches · 2.4 M rows/s · 61 MB · 0.5 s"
// and before the first batch "⠹ waiting for the server · 0.5 s".
std::string progress_text(const StatementProgress& progress, std::int64_t micros,
                          std::size_t frame);

// What one measured run of a statement took: microseconds from its request to its last batch,
// and its rows.
struct RunFigures {
  std::int64_t micros = 0;
  std::uint64_t rows = 0;
};

// The figures of a run that `progress` counted to its end.
RunFigures run_figures(const StatementProgress& progress);

// The \repeat line of the runs that finished, with its line break:
//   "5 runs: min 1.2 ms, median 1.5 ms, p95 2.0 ms, max 2.1 ms; 4 rows per run"
// The rows are given as "3 to 5 rows per run" when the runs differ; the median of an even
// number of runs is the mean of the two in the middle, the 95th percentile the nearest rank.
// No run: "no run finished".
std::string repeat_summary(std::span<const RunFigures> runs);

}  // namespace zembrova::console
