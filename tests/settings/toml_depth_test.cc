#include "settings/toml_depth.h"

#include <gtest/gtest.h>
#include <toml++/toml.h>

#include <string>
#include <vector>

namespace zembrova {
namespace {

// "a.a.a": a dotted key of `parts` parts.
std::string dotted_key(std::size_t parts) {
  std::string key = "a";
  for (std::size_t part = 1; part < parts; ++part) key += ".a";
  return key;
}

TEST(TomlDepthTest, CountsKeyPartsTablesAndArrays) {
  struct Case {
    std::string text;
    std::optional<std::size_t> line;  // where it nests deeper than 3
  };
  const std::vector<Case> cases = {
      {"a.b.c = 1\n", std::nullopt},
      {"a.b.c.d = 1\n", 1},
      {"a . b\t. c . d = 1\n", 1},
      {"[a.b]\nc = 1\n", std::nullopt},
      {"[a.b]\nc.d = 1\n", 2},
      {"[a.b.c.d]\n", 1},
      {"[[a.b]]\nc = 1\n", 2},                    // the array of tables is a level
      {"[a.b.c]\n[d]\ne.f = 1\n", std::nullopt},  // each header starts from the top
      {"a = [[1]]\n", std::nullopt},
      {"a = [[[1]]]\n", 1},
      {"a = {b = {c = 1}}\n", std::nullopt},
      {"a = {b = {c.d = 1}}\n", 1},
      {"a = [{b = [1]}]\n", 1},
      {"a = [\n  1,\n  [[2]],\n]\n", 3},
      // Dots and brackets in quoted keys, strings and comments count for nothing.
      {"\"a.b.c.d\" = 1\n", std::nullopt},
      {"'a.b'.\"c.d\".e = 1\n", std::nullopt},
      {"a = \"b.c.d.e [[[[ {{{{\"\n", std::nullopt},
      {"a = 'b\\' # [[[['\n", std::nullopt},
      {"a = \"\\\"[[[[\"\n", std::nullopt},
      {"a = 1 # b.c.d.e = [[[[\n", std::nullopt},
      {"# [a.b.c.d]\n", std::nullopt},
      {"a = \"\"\"\n[b.c.d.e]\n\"\"\"\n", std::nullopt},
      {"a = '''\n[b.c.d.e]'''\n", std::nullopt},
      {"a = \"\"\"x\"\"\"\"\"\nb.c.d.e = 1\n", 2},  // two quotes before the closing three
      {"a = \"\"\"\\\"\"\"[[[[\"\"\"\n", std::nullopt},
      {"a = [\"]]]\", '[[[[', # ]]]]\n 1]\nb.c.d.e = 1\n", 3},
      {"a = 1979-05-27 07:32:00Z\nb.c.d.e = 1\n", 2},
      {"a = {b = \"}\", c = [']']}\nd.e.f.g = 1\n", 2},
      {"a = 1\r\nb.c.d.e = 1\r\n", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(line_nesting_deeper_than(c.text, 3), c.line) << c.text;
    EXPECT_NO_THROW(toml::parse(c.text)) << c.text;  // each case is TOML
  }
  // Where unsure, the scan reads more as TOML than the reader: non-ASCII bare keys.
  EXPECT_EQ(line_nesting_deeper_than("\xc3\xa4.b.c.d = 1\n", 3), 1u);
}

// The scan stops where the text stops being TOML, where the reader stops too.
TEST(TomlDepthTest, StopsWhereTheTextIsNotToml) {
  for (const std::string& text : {"a = \"b\n" + dotted_key(10) + " = 1\n",
                                  "= 1\n" + dotted_key(10) + " = 1\n", "[a\n[" + dotted_key(10)}) {
    EXPECT_EQ(line_nesting_deeper_than(text, 3), std::nullopt) << text;
    EXPECT_THROW(toml::parse(text), toml::parse_error) << text;
  }
}

// The nesting the TOML reader takes to the end of the stack is found within the bound, however
// deep it goes; the bound itself still reads.
TEST(TomlDepthTest, FindsWhatTheReaderCannotTake) {
  const std::size_t deep = 50000;
  for (const std::string& text :
       {dotted_key(deep) + " = 1\n", "[" + dotted_key(deep) + "]\n",
        "[[" + dotted_key(deep) + "]]\n", "x = {" + dotted_key(deep) + " = 1}\n",
        "x = " + std::string(deep, '[') + std::string(deep, ']') + "\n",
        dotted_key(40) + " = {" + dotted_key(40) + " = 1}\n"}) {
    EXPECT_EQ(line_nesting_deeper_than("\n" + text, kMaxTomlDepth), 2u) << text.substr(0, 40);
  }
  // Levels add up: a table's, its key's and those of the key's inline table.
  const std::string shallow = dotted_key(30);
  EXPECT_EQ(line_nesting_deeper_than("[" + shallow + "]\n" + shallow + " = {" + shallow + " = 1}\n",
                                     kMaxTomlDepth),
            2u);
  const std::string bound = dotted_key(kMaxTomlDepth) + " = 1\n";
  EXPECT_EQ(line_nesting_deeper_than(bound, kMaxTomlDepth), std::nullopt);
  EXPECT_NO_THROW(toml::parse(bound));
}

}  // namespace
}  // namespace zembrova
