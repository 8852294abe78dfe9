// The name index of the union mapping: every listed name is found at its position, and a name
// that is not listed is refused, also when it shares the index's hash with a listed one.

#include "value/rmp_record.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string_view>

namespace zembrova::value {
namespace {

// Names of equal length and equal first and last bytes land in the same slot.
constexpr std::string_view kNames[] = {
    "Int64",  "Int32", "Ixx64", "Date", "Time", "DateTime",         "String", "Strong",
    "Vertex", "Text",  "T",     "",     "Path", "PathWithProperty", "Blob",   "Json"};
constexpr NameIndex kIndex(kNames);

TEST(NameIndex, FindsEveryListedName) {
  for (std::size_t i = 0; i < std::size(kNames); ++i) {
    EXPECT_EQ(kIndex.find(kNames[i], std::size(kNames)), i) << kNames[i];
  }
}

TEST(NameIndex, RefusesNamesNotListed) {
  using namespace std::string_view_literals;
  for (const std::string_view name :
       {"Int"sv, "int64"sv, "Int6"sv, "Int644"sv, "Ix364"sv, "Stxxng"sv, "Datx"sv, "TT"sv, "t"sv,
        " "sv, "Vertex\0"sv, "PathWithPropertx"sv, "Json "sv}) {
    EXPECT_EQ(kIndex.find(name, std::size(kNames)), std::size(kNames)) << name;
  }
  constexpr std::string_view kNoEmpty[] = {"A", "B"};
  EXPECT_EQ(NameIndex(kNoEmpty).find("", 2), 2u);
}

}  // namespace
}  // namespace zembrova::value
