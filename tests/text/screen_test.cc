// The tests' terminal-screen model (tests/support/screen.h).

#include "support/screen.h"

#include <gtest/gtest.h>

namespace zembrova::testing {
namespace {

TEST(ScreenModelTest, CarriageReturnsAndErasuresEditTheLine) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"abc\r\ndef\r\n", "abc\ndef\n\n"},
      // A line drawn over and erased leaves the line it was drawn on as before.
      {"row\r\n\r⠹ 12 rows\x1b[K\r\x1b[Knext\r\n", "row\nnext\n\n"},
      {"abcdef\rXY", "XYcdef\n"},
      {"abcdef\r\x1b[2Kz", "z\n"},
      {"abcdef\b\b\x1b[K", "abcd\n"},
      {"abcdef\b\b\b\x1b[1K", "    ef\n"},
      // Other sequences are dropped; a line feed keeps the column.
      {"\x1b[?2004hab\ncd", "ab\n  cd\n"},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(screen_text(bytes), shown) << bytes;
}

}  // namespace
}  // namespace zembrova::testing
