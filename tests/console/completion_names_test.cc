#include "console/completion_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {
namespace {

TEST(IsNameTest, IsAnIdentifierWithinTheLength) {
  EXPECT_TRUE(is_name("_a9", 3));
  EXPECT_FALSE(is_name("_a9z", 3));
  EXPECT_FALSE(is_name("", 3));
  EXPECT_FALSE(is_name("9a", 3));
  EXPECT_FALSE(is_name("a.b", 3));
  EXPECT_FALSE(is_name("\xc3\xa9", 3));
}

std::vector<std::string> kept_views(const std::vector<std::string_view>& names) {
  return {names.begin(), names.end()};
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

// The kinds are kept apart, a property with its label, all within the bounds of one store.
TEST(SessionNamesTest, KeepsNamesByKindWithinOneStore) {
  SessionNames names({.max_names = 4, .max_bytes = 100});
  names.add(NameKind::kVertexLabel, "person");
  names.add(NameKind::kEdgeLabel, "knows");
  names.add_property("person", "name");
  names.add(NameKind::kProperty, "age");  // of no label known
  EXPECT_EQ(kept_views(names.of_kind(NameKind::kVertexLabel)), std::vector<std::string>{"person"});
  EXPECT_EQ(kept_views(names.of_kind(NameKind::kEdgeLabel)), std::vector<std::string>{"knows"});
  EXPECT_EQ(kept_views(names.of_kind(NameKind::kProperty)),
            (std::vector<std::string>{"name", "age"}));
  EXPECT_EQ(kept_views(names.properties_of("person")), std::vector<std::string>{"name"});
  EXPECT_EQ(kept_views(names.properties_of("")), std::vector<std::string>{"age"});
  EXPECT_EQ(kept_views(names.all()), (std::vector<std::string>{"person", "knows", "name", "age"}));
  // A fifth name forgets the least recent of any kind; the same name of another kind is another.
  names.add(NameKind::kOther, "person");
  EXPECT_EQ(kept_views(names.of_kind(NameKind::kVertexLabel)), std::vector<std::string>{});
  EXPECT_EQ(kept_views(names.of_kind(NameKind::kOther)), std::vector<std::string>{"person"});
  // What is no name is passed over, a property of a label that is none too.
  names.add(NameKind::kVertexLabel, "two words");
  names.add_property("a-b", "x");
  names.add_property("ok", "");
  EXPECT_EQ(names.store().oldest_first().size(), 4u);
  EXPECT_EQ(kept_views(names.all()), (std::vector<std::string>{"knows", "name", "age", "person"}));
}

// The bytes bound holds a property's label with its name.
TEST(SessionNamesTest, CountsAPropertysLabelInTheBytes) {
  SessionNames names({.max_names = 100, .max_bytes = 40});
  const std::string label(30, 'l');
  names.add_property(label, "a");
  names.add_property(label, "b");
  EXPECT_EQ(kept_views(names.properties_of(label)), std::vector<std::string>{"b"});
  EXPECT_LE(names.store().bytes(), 40u);
}

}  // namespace
}  // namespace zembrova::console
