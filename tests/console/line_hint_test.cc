// Hints from the history (console/line_hint.h).

#include "console/line_hint.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace zembrova::console {
namespace {

TEST(LineHintTest, TheNewestLongerEntryThatBeginsWithTheLine) {
  const std::vector<std::string_view> newest_first = {"RETURN 1;", "MATCH (p:person)\nRETURN p;",
                                                      "MATCH (q) RETURN q;", "match (m)", "RETURN"};
  struct Case {
    std::string_view typed;
    std::string_view hint;
  };
  const std::vector<Case> cases = {
      {"MATCH (", "p:person)"},  // the newest, cut at its line feed
      {"MATCH (q", ") RETURN q;"}, {"RET", "URN 1;"}, {"match", " (m)"},  // letter case counts
      {"RETURN 1;", ""},  // an entry as long as the line is no hint
      {"RETURN 1; ", ""},          {"", ""},          {"CALL", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(history_hint(c.typed, newest_first), c.hint) << c.typed;
  EXPECT_EQ(history_hint("MATCH", {}), "");
}

TEST(LineHintTest, NextWordGoesToTheEndOfTheNextWord) {
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {" (p:person)", " (p"}, {"URN 1;", "URN"}, {":person)", ":person"},
      {"über alles", "über"}, {");", ");"},      {"", ""},
  };
  for (const auto& [hint, word] : cases) EXPECT_EQ(next_hint_word(hint), word) << hint;
}

}  // namespace
}  // namespace zembrova::console
