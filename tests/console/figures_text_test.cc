#include "console/figures_text.h"

#include <gtest/gtest.h>

namespace zembrova::console {
namespace {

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
  progress.start();
  progress.first_batch_micros = 12'100;
  progress.last_batch_micros = 1'203'400;
  progress.rows = 1'000'000;
  progress.batches = 3;
  EXPECT_EQ(timing_line(progress), "Time: 1,203.4 ms (first batch 12.1 ms), 1,000,000 rows\n");
  // A run that got no batch has no first batch; its time runs to now.
  progress.start();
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
  EXPECT_EQ(progress.last_batch_micros, -1);
  progress.count_batch(5, 50, true);
  EXPECT_EQ(progress.first_batch_micros, first);
  EXPECT_GE(progress.last_batch_micros, first);
  EXPECT_EQ(progress.rows, 15u);
  EXPECT_EQ(progress.batches, 2u);
  EXPECT_EQ(progress.bytes, 150u);
}

}  // namespace
}  // namespace zembrova::console
