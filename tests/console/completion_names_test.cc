#include "console/completion_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {
namespace {

std::vector<std::string> names_in(std::string_view cell) {
  std::vector<std::string> names;
  for (std::string_view name : shown_names(cell)) names.emplace_back(name);
  return names;
}

TEST(ShownNamesTest, FindsTheIdentifiersAfterEachPrefix) {
  const NameScan scan;
  const std::string longest(scan.max_name_length, 'n');
  const std::string too_long(scan.max_name_length + 1, 'n');
  const std::string huge(100'000, 'a');
  // Prefixes near the end of the scanned bytes: one that starts in them counts, even when its
  // name ends beyond them.
  const std::string last_in(scan.scanned_bytes - 1, ' ');
  const std::string first_out(scan.scanned_bytes, ' ');
  struct Case {
    std::string cell;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"label: person", {"person"}},
      {"[id: 1, label: person], dest: [label: _knows2]", {"person", "_knows2"}},
      {"GraphMsg {\n    graph_name: \"social\",\n}", {"social"}},
      {"name: \"x1\", other: [name: \"y\"]", {"x1", "y"}},
      // "name" only where a word starts; "_name" anywhere.
      {"nickname: \"bob\", 9name: \"q\", a_name: \"ok\"", {"ok"}},
      // An identifier ends at the first byte that is not an ASCII letter, digit or "_".
      {"label: person-x label: v.w", {"person", "v"}},
      {"label: 9lives, label: -x, label:tight, Label: big, name: 'q'", {}},
      {"label: ", {}},
      {"name: \"", {}},
      // The search goes on after the identifier found: the "name" here is not a prefix.
      {"label: name: \"x\"", {"name"}},
      // Non-ASCII: ends an identifier, and is no word character before "name".
      {"label: caf\xc3\xa9, label: \xc3\xa9t\xc3\xa9", {"caf"}},
      {"\xc3\xa9name: \"ok\"", {"ok"}},
      // Names up to the length bound; a longer identifier is skipped whole.
      {"label: " + longest, {longest}},
      {"label: " + too_long + ", label: z", {"z"}},
      {"label: " + too_long + "_name: \"y\"", {}},
      {"label: " + huge, {}},
      {"label: " + huge + ", label: z", {}},
      {last_in + "label: x", {"x"}},
      {last_in + "label: " + longest, {longest}},
      {first_out + "label: x", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_in(c.cell), c.expected) << c.cell.substr(0, 80);
  }
}

TEST(ShownNamesTest, HonoursOtherBounds) {
  const NameScan small{.scanned_bytes = 10, .max_name_length = 3};
  const auto names = [&small](std::string_view cell) {
    std::vector<std::string> found;
    for (std::string_view name : shown_names(cell, small)) found.emplace_back(name);
    return found;
  };
  EXPECT_EQ(names("label: abc"), std::vector<std::string>{"abc"});
  EXPECT_EQ(names("label: abcd label: e"), std::vector<std::string>{});
  EXPECT_EQ(names("  label: a label: b"), std::vector<std::string>{"a"});
}

TEST(IsNameTest, IsAnIdentifierWithinTheLength) {
  EXPECT_TRUE(is_name("_a9", 3));
  EXPECT_FALSE(is_name("_a9z", 3));
  EXPECT_FALSE(is_name("", 3));
  EXPECT_FALSE(is_name("9a", 3));
  EXPECT_FALSE(is_name("a.b", 3));
  EXPECT_FALSE(is_name("\xc3\xa9", 3));
}

std::vector<std::string> kept(const RecentNames& names) {
  return {names.oldest_first().begin(), names.oldest_first().end()};
}

TEST(RecentNamesTest, KeepsTheMostRecentWithinTheCount) {
  RecentNames names({.max_names = 3, .max_bytes = 100});
  for (std::string_view name : {"a", "b", "c", "d"}) names.add(name);
  EXPECT_EQ(kept(names), (std::vector<std::string>{"b", "c", "d"}));
  // A name seen again becomes the most recent, and is not added twice.
  names.add("b");
  EXPECT_EQ(kept(names), (std::vector<std::string>{"c", "d", "b"}));
  names.add("e");
  EXPECT_EQ(kept(names), (std::vector<std::string>{"d", "b", "e"}));
  EXPECT_EQ(names.bytes(), 3u);
}

TEST(RecentNamesTest, KeepsTheMostRecentWithinTheBytes) {
  RecentNames names({.max_names = 10, .max_bytes = 6});
  for (std::string_view name : {"abc", "de", "f"}) names.add(name);
  EXPECT_EQ(names.bytes(), 6u);
  names.add("abc");
  names.add("gh");
  EXPECT_EQ(kept(names), (std::vector<std::string>{"f", "abc", "gh"}));
  EXPECT_EQ(names.bytes(), 6u);
  // A name beyond the bytes bound on its own leaves nothing.
  names.add("toolong");
  EXPECT_EQ(kept(names), std::vector<std::string>{});
  EXPECT_EQ(names.bytes(), 0u);
  names.add("x");
  EXPECT_EQ(kept(names), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace zembrova::console
