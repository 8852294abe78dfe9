/*
 * Pins the exact text of the figures shown for a statement: grouped numbers, times, the timing
 * line, the summary of repeated runs and the live progress line. StatementProgress carries the
 * counts: start() resets it, then count_batch or, in some tests, direct writes to its fields fill
 * it before a formatter reads it. Expected strings are compared whole, except where the time
 * depends on the clock.
 */
#include "console/figures_text.h"

#include <gtest/gtest.h>

namespace zembrova::console {
namespace {

// The largest 64-bit value checks that a group keeps its leading zero, as in 073.
TEST(FiguresTextTest, NumbersGroupTheirThousands) {
  const std::pair<std::uint64_t, std::string_view> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1,000"},
      {12345, "12,345"},
      {1234000, "1,234,000"},
      {18446744073709551615u, "18,446,744,073,709,551,615"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(grouped(number), text) << number;
}

TEST(FiguresTextTest, TimesAreMillisecondsToATenthRounded) {
  // Halves round up, so 49 microseconds give 0.0 and 50 give 0.1. Rounding comes before grouping:
  // 999,960 becomes 1,000.0 and gains its comma. A negative time shows as zero.
  const std::pair<std::int64_t, std::string_view> cases[] = {{0, "0.0 ms"},
                                                             {49, "0.0 ms"},
                                                             {50, "0.1 ms"},
                                                             {12'149, "12.1 ms"},
                                                             {1'203'400, "1,203.4 ms"},
                                                             {999'960, "1,000.0 ms"},
                                                             {-5, "0.0 ms"}};
  for (const auto& [micros, text] : cases) EXPECT_EQ(millis_text(micros), text) << micros;
}

TEST(FiguresTextTest, TheTimingLineNamesTheLastAndFirstBatchAndTheRows) {
  StatementProgress progress;
  // This must come before the fields are set, as starting clears them; the second start below
  // relies on that to get back to 0 rows.
  progress.start();
  progress.first_batch_micros = 12'100;
  progress.last_batch_micros = 1'203'400;
  progress.rows = 1'000'000;
  progress.batches = 3;
  EXPECT_EQ(timing_line(progress), "Time: 1,203.4 ms (first batch 12.1 ms), 1,000,000 rows\n");
  // A run that got no batch has no first batch; its time runs to now.
  progress.start();
  // The time now comes from the running clock, so only the fixed parts around it can be compared.
  const std::string line = timing_line(progress);
  EXPECT_TRUE(line.starts_with("Time: ")) << line;
  EXPECT_TRUE(line.ends_with(" ms, 0 rows\n")) << line;
  EXPECT_EQ(line.find("first batch"), std::string::npos) << line;
}

TEST(FiguresTextTest, CountingBatchesKeepsTheFirstAndTheLastArrival) {
  StatementProgress progress;
  progress.start();
  progress.count_batch(10, 100, false);
  const std::int64_t first = progress.first_batch_micros;
  EXPECT_GE(first, 0);
  // The last arrival stays at -1 until a batch is counted with the final flag true.
  EXPECT_EQ(progress.last_batch_micros, -1);
  progress.count_batch(5, 50, true);
  EXPECT_EQ(progress.first_batch_micros, first);
  EXPECT_GE(progress.last_batch_micros, first);
  EXPECT_EQ(progress.rows, 15u);
  EXPECT_EQ(progress.batches, 2u);
  EXPECT_EQ(progress.bytes, 150u);
}

TEST(FiguresTextTest, TheRepeatLineGivesTheSpreadOfTheTimesAndTheRows) {
  const std::vector<RunFigures> five = {{.micros = 2'100, .rows = 4},
                                        {.micros = 1'200, .rows = 4},
                                        {.micros = 1'500, .rows = 4},
                                        {.micros = 1'400, .rows = 4},
                                        {.micros = 2'000, .rows = 4}};
  // Sorted, the times are 1.2, 1.4, 1.5, 2.0 and 2.1, so the median is the third. 95% of 5 is
  // 4.75, which rounds up to the fifth time, so p95 equals the maximum.
  EXPECT_EQ(repeat_summary(five),
            "5 runs: min 1.2 ms, median 1.5 ms, p95 2.1 ms, max 2.1 ms; 4 rows per run\n");
  // An even count's median is the mean of the middle two; the 95th percentile of 20 runs is the
  // 19th time; runs whose rows differ give their range.
  std::vector<RunFigures> twenty;
  for (std::int64_t i = 1; i <= 20; ++i) {
    // The row counts cycle through 1,000, 1,001 and 999, which gives the summary a range to show.
    twenty.push_back({.micros = i * 1'000, .rows = static_cast<std::uint64_t>(i % 3 + 999)});
  }
  EXPECT_EQ(repeat_summary(twenty),
            "20 runs: min 1.0 ms, median 10.5 ms, p95 19.0 ms, max 20.0 ms; 999 to 1,001 rows "
            "per run\n");
  EXPECT_EQ(repeat_summary(std::vector<RunFigures>{{.micros = 300, .rows = 0}}),
            "1 run: min 0.3 ms, median 0.3 ms, p95 0.3 ms, max 0.3 ms; 0 rows per run\n");
  // With no runs there is no minimum or median to take, so a fixed sentence replaces the figures.
  EXPECT_EQ(repeat_summary({}), "no run finished\n");
}

TEST(FiguresTextTest, ScaledCountsKeepAboutThreeFigures) {
  // The unit is chosen after rounding: 999.6 would round to 1000, so it moves up to 1.0 k, and
  // 9,960,000 loses its decimal because it rounds to 10. P is the largest unit, so 1.5e18 stays at
  // 1500 P.
  const std::pair<double, std::string_view> cases[] = {{0, "0"},
                                                       {999, "999"},
                                                       {999.6, "1.0 k"},
                                                       {12'345, "12 k"},
                                                       {2'412'000, "2.4 M"},
                                                       {61'234'000, "61 M"},
                                                       {9'960'000, "10 M"},
                                                       {1.5e18, "1500 P"}};
  for (const auto& [number, text] : cases) EXPECT_EQ(scaled(number), text) << number;
}

TEST(FiguresTextTest, TheProgressLineWaitsThenCounts) {
  StatementProgress progress;
  progress.start();
  // While no batch has arrived the line shows just the wait and the elapsed time, without counts
  // or a rate.
  EXPECT_EQ(progress_text(progress, 700'000, 0), "⠋ waiting for the server · 0.7 s");
  progress.rows = 1'234'000;
  progress.batches = 617;
  progress.bytes = 61'000'000;
  // The rate is rows over elapsed time: 1,234,000 in half a second is 2,468,000 a second, shown as
  // 2.5 M.
  EXPECT_EQ(progress_text(progress, 500'000, 2),
            "⠹ 1,234,000 rows · 617 batches · 2.5 M rows/s · 61 MB · 0.5 s");
  progress.bytes = 512;
  // Tick 12 draws the same sign as tick 2, so the spinner wraps around. Over two seconds the rate
  // is 617,000, which only happens to match the number of batches.
  EXPECT_EQ(progress_text(progress, 2'000'000, 12),
            "⠹ 1,234,000 rows · 617 batches · 617 k rows/s · 512 B · 2.0 s");
}

}  // namespace
}  // namespace zembrova::console
