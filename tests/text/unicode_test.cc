#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrova::text {
namespace {

TEST(UnicodeTest, Utf8Validity) {
  EXPECT_TRUE(is_utf8(""));
  EXPECT_TRUE(is_utf8("abc \xE6\x97\xA5\xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_utf8("\xFF"));
  EXPECT_FALSE(is_utf8("\xC3"));          // truncated
  EXPECT_FALSE(is_utf8("\xC0\xAF"));      // overlong
  EXPECT_FALSE(is_utf8("\xED\xA0\x80"));  // surrogate
  // Long texts are read eight ASCII bytes at a time: a bad byte anywhere still counts.
  const std::string ascii(8, 'a');
  EXPECT_TRUE(is_utf8(ascii + ascii + "\xC3\xA9" + ascii + "x"));
  EXPECT_FALSE(is_utf8(ascii + "\xFF" + ascii));
  EXPECT_FALSE(is_utf8("abc\xFF" + ascii));
  EXPECT_FALSE(is_utf8(ascii + ascii + "abcdefg\xC3"));  // truncated after a word of ASCII
  EXPECT_EQ(lossy_utf8("a\xFF"
                       "b\xC3"),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  EXPECT_EQ(lossy_utf8("ok"), "ok");
}

TEST(UnicodeTest, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim("  a b \t\n"), "a b");
  EXPECT_EQ(trim("\xE3\x80\x80x\xC2\xA0"), "x");  // ideographic space, no-break space
  EXPECT_EQ(trim(" \n\t "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("\xE2\x80\x8Bz"), "\xE2\x80\x8Bz");  // zero-width space is not White_Space
}

TEST(UnicodeTest, WordsSplitAtRunsOfWhiteSpace) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(words("CREATE  PROC\tP1\n"), (Words{"CREATE", "PROC", "P1"}));
  EXPECT_EQ(words("a\xE3\x80\x80"
                  "b"),
            (Words{"a", "b"}));
  EXPECT_EQ(words("   "), Words{});
  EXPECT_EQ(words("P1;"), Words{"P1;"});
}

TEST(UnicodeTest, UpperCaseUsesFullMapping) {
  EXPECT_EQ(to_upper("match (n) return 'ann';"), "MATCH (N) RETURN 'ANN';");
  EXPECT_EQ(to_upper("stra\xC3\x9F"
                     "e"),
            "STRASSE");
  EXPECT_EQ(to_upper("\xC3\xA9t\xC3\xA9"), "\xC3\x89T\xC3\x89");
}

TEST(UnicodeTest, EqualIgnoringAsciiCase) {
  struct Case {
    std::string_view a, b;
    bool equal;
  };
  const Case cases[] = {
      {"csv", "csv", true},
      {"csv", "CSV", true},
      {"JsonL", "jsonl", true},
      {"", "", true},
      {"csv", "csv ", false},
      {"csv", "tsv", false},
      // Only ASCII letters fold: neither other ASCII bytes nor other letters.
      {"[", "{", false},
      {"@", "`", false},
      {"\xC3\xA9", "\xC3\x89", false},   // é, É
      {"\xEF\xBD\x83sv", "csv", false},  // fullwidth c
      {"\xE2\x84\xAA", "k", false},      // Kelvin sign, which Unicode lower-cases to k
  };
  for (const Case& c : cases) {
    EXPECT_EQ(equal_ignoring_ascii_case(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(equal_ignoring_ascii_case(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST(UnicodeTest, DebugQuote) {
  EXPECT_EQ(debug_quote("alice"), "\"alice\"");
  EXPECT_EQ(debug_quote("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(debug_quote("\x1b[0m"), R"("\u{1b}[0m")");
  EXPECT_EQ(debug_quote("\xC2\xA0"), R"("\u{a0}")");        // no-break space
  EXPECT_EQ(debug_quote("\xE2\x80\xA8"), R"("\u{2028}")");  // line separator
  EXPECT_EQ(debug_quote("\xEF\xBB\xBF"), R"("\u{feff}")");  // format character
  EXPECT_EQ(debug_quote("a\xE2\x80\x8D"
                        "b"),
            R"("a\u{200d}b")");  // zero-width joiner
  EXPECT_EQ(debug_quote("\xF0\x9F\x98\x80 x"), "\"\xF0\x9F\x98\x80 x\"");
  EXPECT_EQ(debug_quote("\xFF"), "\"\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace zembrova::text
