/*
 * Checks that a switch word is read as on, off or neither, whatever its letter case.
 */
#include "text/switch_word.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace zembrova::text {
namespace {

TEST(SwitchWordTest, OnAndOffWordsInAnyCase) {
  struct Case {
    std::string_view word;
    // No value means the word is not recognised, which differs from off: the empty word, "2" and
    // "01" give none, and blanks are not trimmed, so " on" gives none either.
    std::optional<bool> expected;
  };
  const std::vector<Case> cases = {
      {"1", true},          {"true", true},        {"on", true},          {"TRUE", true},
      {"On", true},         {"0", false},          {"false", false},      {"off", false},
      {"OFF", false},       {"fAlse", false},      {"", std::nullopt},    {"yes", true},
      {"No", false},        {" on", std::nullopt}, {"on ", std::nullopt}, {"2", std::nullopt},
      {"01", std::nullopt}, {"onn", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(switch_word(c.word), c.expected) << c.word;
}

}  // namespace
}  // namespace zembrova::text
