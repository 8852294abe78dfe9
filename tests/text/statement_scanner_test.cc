#include "text/statement_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/unicode.h"

namespace zembrova::text {
namespace {

// A region written as its kind's letter and its text: P plain, S string, N name, C comment; a
// region the text ends inside of is marked with "…" after its text.
std::string shown(std::string_view text, const Region& region) {
  static constexpr std::string_view kLetters = "PSNC";
  std::string out(1, kLetters[static_cast<std::size_t>(region.kind)]);
  out += ':';
  out += text.substr(region.begin, region.end - region.begin);
  if (!region.closed) out += "…";
  return out;
}

std::vector<std::string> regions_of(std::string_view text, std::size_t from = 0) {
  std::vector<std::string> regions;
  RegionScanner scanner(text, from);
  while (const std::optional<Region> region = scanner.next()) {
    regions.push_back(shown(text, *region));
  }
  return regions;
}

TEST(RegionScannerTest, FindsStringsNamesAndComments) {
  struct Case {
    std::string text;
    std::vector<std::string> regions;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"RETURN 1;", {"P:RETURN 1;"}},
      {"RETURN 'a;b';", {"P:RETURN ", "S:'a;b'", "P:;"}},
      {"RETURN 'a;b'; // done", {"P:RETURN ", "S:'a;b'", "P:; ", "C:// done"}},
      {R"(RETURN "a;b";)", {"P:RETURN ", R"(S:"a;b")", "P:;"}},
      // A backslash escapes the quote and itself; the other quote is plain inside.
      {R"('it\'s;' x)", {R"(S:'it\'s;')", "P: x"}},
      {R"('a\\' ;)", {R"(S:'a\\')", "P: ;"}},
      {R"("say \"x;\"" 'q"r')", {R"(S:"say \"x;\"")", "P: ", R"(S:'q"r')"}},
      // A doubled quote stands for one and keeps the string open; two strings apart stay two.
      {"'it''s;' x", {"S:'it''s;'", "P: x"}},
      {R"("a""b;")", {R"(S:"a""b;")"}},
      {"'' ''", {"S:''", "P: ", "S:''"}},
      {"''''", {"S:''''"}},
      // Backtick names: a doubled backtick stands for one, a backslash is an ordinary byte.
      {"MATCH (`a;b`) RETURN 1", {"P:MATCH (", "N:`a;b`", "P:) RETURN 1"}},
      {"`a``b;` `c\\` d", {"N:`a``b;`", "P: ", "N:`c\\`", "P: d"}},
      // Comments: "//" up to the line feed, "/*" up to the first "*/"; quotes mean nothing there.
      {"A; // it's;\nB;", {"P:A; ", "C:// it's;", "P:\nB;"}},
      {"A /* x;\n'y */ B", {"P:A ", "C:/* x;\n'y */", "P: B"}},
      {"/**/;/*/ x */", {"C:/**/", "P:;", "C:/*/ x */"}},
      {"a/b / c/", {"P:a/b / c/"}},
      // Openers mean nothing inside another region.
      {"'/* x' \"//\" `'`", {"S:'/* x'", "P: ", "S:\"//\"", "P: ", "N:`'`"}},
      {"// 'a\n'b'", {"C:// 'a", "P:\n", "S:'b'"}},
      // A region the text ends inside of runs to the end.
      {"RETURN 'a;\nb;", {"P:RETURN ", "S:'a;\nb;…"}},
      {"RETURN \"a", {"P:RETURN ", "S:\"a…"}},
      {"'a\\", {"S:'a\\…"}},
      {"'a\\'", {"S:'a\\'…"}},
      {"'a''", {"S:'a''…"}},
      {"'", {"S:'…"}},
      {"`a;", {"N:`a;…"}},
      {"A /* b; ", {"P:A ", "C:/* b; …"}},
      {"/*", {"C:/*…"}},
      {"A // b;", {"P:A ", "C:// b;"}},
      {"/", {"P:/"}},
      // Bytes beyond ASCII are ordinary.
      {"'\xc3\xa9;' \xe3\x80\x80;", {"S:'\xc3\xa9;'", "P: \xe3\x80\x80;"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(regions_of(c.text), c.regions) << debug_quote(c.text);
  }
}

// A scan may resume at a region's beginning or inside plain text, as one that grows with the
// lines typed does.
TEST(RegionScannerTest, ResumesAtARegionOrInsidePlainText) {
  const std::string text = "A 'x;' B /* c */";
  EXPECT_EQ(regions_of(text, 2), (std::vector<std::string>{"S:'x;'", "P: B ", "C:/* c */"}));
  EXPECT_EQ(regions_of(text, 7), (std::vector<std::string>{"P:B ", "C:/* c */"}));
  EXPECT_TRUE(regions_of(text, text.size()).empty());
}

// A scan that goes on over a longer text gives what a scan of the longer text gives: the region
// that reached the end comes once more, as far as it reaches now.
TEST(RegionScannerTest, ExtendedScanGoesOnAsAScanOfTheLongerText) {
  struct Case {
    std::string first;
    std::string added;
  };
  const std::vector<Case> cases = {
      {"RETURN 'a'", "'b' x"},     // the closing quote doubled by the next byte
      {"RETURN 'a", "b' x"},       // an open string closed
      {"RETURN 'a\\", "' x'"},     // the added quote is escaped
      {"`a`", "`b` c"},            // a name's closing backtick doubled
      {"'a' 'b'", "x'"},           // a string closed at the end stays closed
      {"RETURN 1 /* x *", "/ y"},  // a comment closed by the next byte
      {"RETURN 1 /* x", " */ y"},  // an open comment closed later
      {"/**/", "x;*/"},            // a comment closed at the end stays closed
      {"RETURN 1 // x", " y\nz"},  // a line comment that goes on
      {"x // a", "\n;"},           // a line comment ended by the next byte
      {"RETURN 1 /", "/ x\ny"},    // a plain "/" that opens a comment
      {"/", "* x */ y"},           // likewise at the beginning
      {"/", " x"},                 // a plain "/" that stays plain
      {"RETURN 1", "; 'x'"},       // plain text that goes on
      {"", "RETURN 'x'"},          // nothing scanned yet
  };
  for (const Case& c : cases) {
    const std::string whole = c.first + c.added;
    RegionScanner scanner(c.first);
    std::vector<Region> regions;
    while (const std::optional<Region> region = scanner.next()) regions.push_back(*region);
    scanner.extend(whole);
    while (const std::optional<Region> region = scanner.next()) {
      if (!regions.empty() && regions.back().begin == region->begin) regions.pop_back();
      regions.push_back(*region);
    }
    std::vector<std::string> shown_regions;
    for (const Region& region : regions) shown_regions.push_back(shown(whole, region));
    EXPECT_EQ(shown_regions, regions_of(whole)) << debug_quote(whole);
  }
}

TEST(SplitPlainTest, CutsOnlyAtSeparatorsInPlainText) {
  struct Case {
    std::string text;
    std::string separator;
    std::vector<std::string_view> pieces;
  };
  const std::vector<Case> cases = {
      {"", ";", {""}},
      {";", ";", {"", ""}},
      {"a;b;", ";", {"a", "b", ""}},
      {"RETURN 'a;b'; RETURN 2", ";", {"RETURN 'a;b'", " RETURN 2"}},
      {R"(RETURN "a;b";x)", ";", {R"(RETURN "a;b")", "x"}},
      {"RETURN `a;b`;x", ";", {"RETURN `a;b`", "x"}},
      {"A; // b;\nC;", ";", {"A", " // b;\nC", ""}},
      {"A /* b; */; C", ";", {"A /* b; */", " C"}},
      {"RETURN 'it''s;';x", ";", {"RETURN 'it''s;'", "x"}},
      {"RETURN 'it\\'s;';x", ";", {"RETURN 'it\\'s;'", "x"}},
      {"A; 'open;\nB;", ";", {"A", " 'open;\nB;"}},
      {"A;\nB;", ";\n", {"A", "B;"}},
      {"RETURN 'a;\nb';\nC;", ";\n", {"RETURN 'a;\nb'", "C;"}},
      {"A /* ;\n */;\nB", ";\n", {"A /* ;\n */", "B"}},
      {"A;;\n", ";\n", {"A;", ""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(split_plain(c.text, c.separator), c.pieces) << debug_quote(c.text);
  }
}

TEST(ScriptStatementsTest, TrimsAndDropsEmptyStatements) {
  struct Case {
    std::string text;
    std::vector<std::string_view> statements;
  };
  const std::vector<Case> cases = {
      {"a; ;b;", {"a", "b"}},
      {" ; ;\n\t;", {}},
      {"\u3000MATCH (n)\nRETURN n\u00a0;x", {"MATCH (n)\nRETURN n", "x"}},
      {"MATCH (p:person {name: 'a;b'}) RETURN p;", {"MATCH (p:person {name: 'a;b'}) RETURN p"}},
      {"RETURN 1; // one;\nRETURN 2;", {"RETURN 1", "// one;\nRETURN 2"}},
      {"RETURN 'open; RETURN 2;", {"RETURN 'open; RETURN 2;"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(script_statements(c.text), c.statements) << debug_quote(c.text);
  }
}

}  // namespace
}  // namespace zembrova::text
