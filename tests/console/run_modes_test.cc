#include "console/run_modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp.h"

namespace zembrova::console {
namespace {

using testing::TempDir;

constexpr std::size_t kMiB = std::size_t{1} << 20;

TEST(ReadStatementFile, ContentBoundAndEncoding) {
  const TempDir dir;
  // A read takes 64 KiB at a time: these characters are cut in two by the end of the first read.
  const std::string straddling = std::string(65535, 'a') + "é" + std::string(65533, 'b') + "😀";
  struct Case {
    std::string path;
    std::size_t max_bytes;
    std::string content;  // when it is read
    std::string reason;   // when it is not
  };
  const std::string exact = std::string(kMiB, 'x');
  const std::vector<Case> cases = {
      {dir.write_file("straddling", straddling).string(), kMaxStatementFileBytes, straddling, ""},
      {dir.write_file("exact", exact).string(), kMiB, exact, ""},
      {dir.write_file("empty", "").string(), kMiB, "", ""},
      {dir.write_file("over", exact + "x").string(), kMiB, "",
       "the file " + (dir.path() / "over").string() + " is larger than 1 MiB"},
      // An endless input ends at the bound.
      {"/dev/zero", kMiB, "", "the file /dev/zero is larger than 1 MiB"},
      {"/dev/zero", 1000, "", "the file /dev/zero is larger than 1000 bytes"},
      {dir.write_file("ill-formed", "RETURN 1;\xff").string(), kMiB, "",
       "the file is not UTF-8 text"},
      {dir.write_file("cut at the end", "RETURN '\xe2\x82").string(), kMiB, "",
       "the file is not UTF-8 text"},
      // Binary input fails with its first read, long before the bound.
      {"/dev/urandom", kMaxStatementFileBytes, "", "the file is not UTF-8 text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto read = read_statement_file(c.path, c.max_bytes);
    if (c.reason.empty()) {
      ASSERT_TRUE(read.has_value()) << read.error();
      EXPECT_TRUE(*read == c.content);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), c.reason);
    }
  }
}

}  // namespace
}  // namespace zembrova::console
