// Peak memory of the console in every output format on a batch of one wide cell among many short
// rows: every record heading in vertical, and every line of the table, is as wide as that cell,
// so a writer that held a batch's text at once would need rows times the cell's width.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

constexpr long kCellBytes = 1024 * 1024;
constexpr long kRows = 1000;

// "wide" answers with one MessagePack batch: a text cell of kCellBytes, then short rows up to
// kRows rows.
std::string wide_scenario() {
  std::string data = R"([["text"], [[[{"String": ")" + std::string(kCellBytes, 'w') + R"("}], 0])";
  for (long r = 1; r < kRows; ++r) data += R"(, [[{"String": "short"}], 0])";
  data += R"(, [[{"Vector": []}, {"Vector": []}], 0]]])";
  return R"({"statements": [{"statement": "wide", "batches": [{"state": 3, "data": )" + data +
         "}]}]}";
}

TEST(OutputMemoryTest, AWideCellAmongManyRowsTakesAboutTheCellsMemory) {
  const StandinServer server(wide_scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  // The vertical text of the batch alone is 1 GB, which a vertical writer holding it whole took
  // to 1.1 GB of peak memory. Writing row by row the console holds a few copies of the cell
  // besides the batch: about 22 MiB in the optimised build, 82 MiB under AddressSanitizer (its
  // shadow memory and the freed blocks it holds back), 140 MiB under ThreadSanitizer (its shadow
  // memory); the bound leaves room above all three.
  constexpr long kBoundKib = 256 * 1024;
  for (const std::string format : {"table", "csv", "tsv", "jsonl", "vertical"}) {
    SCOPED_TRACE(format);
    const TempDir dir;
    ProcessOptions options;
    options.working_directory = dir.path().string();
    options.env = {{"ZEMBROVA_OUTPUT_FORMAT", format}};
    // Standard output to /dev/null: the table and vertical texts are gigabytes. The shell
    // becomes the console, so the memory measured is the console's.
    const ProcessResult run =
        run_process("/bin/sh",
                    {"-c", "exec \"$0\" \"$@\" >/dev/null", ZEMBROVA_CLIENT_BINARY, "-u", "root",
                     "-p", "pw", "-e", server.endpoint(), "-q", "wide"},
                    options);
    ASSERT_EQ(run.exit_code, 0) << run.describe();
    EXPECT_LT(run.peak_rss_kib, kBoundKib) << run.peak_rss_kib / 1024 << " MiB";
  }
}

}  // namespace
}  // namespace zembrova::testing
