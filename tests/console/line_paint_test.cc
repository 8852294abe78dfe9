#include "console/line_paint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {
namespace {

// The spans of a line painted with something, each as its paint's short name and its text.
std::vector<std::string> painted(std::string_view before, std::string_view line,
                                 std::size_t cursor) {
  static constexpr std::string_view kNames[] = {"",   "kw", "id", "lb",    "pr",    "st", "nu",
                                                "pa", "co", "br", "MATCH", "ERROR", "cm", "pc"};
  std::vector<std::string> out;
  std::size_t at = 0;
  for (const PaintSpan& span : paint_line(before, line, cursor)) {
    EXPECT_EQ(span.begin, at) << line;
    EXPECT_LT(span.begin, span.end) << line;
    at = span.end;
    if (span.paint == Paint::kPlain) continue;
    out.push_back(std::string(kNames[static_cast<std::size_t>(span.paint)]) + ":" +
                  std::string(line.substr(span.begin, span.end - span.begin)));
  }
  EXPECT_EQ(at, line.size()) << line;
  return out;
}

struct Case {
  std::string before;
  std::string line;
  std::size_t cursor;
  std::vector<std::string> spans;
};

void expect_paints(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(painted(c.before, c.line, c.cursor), c.spans)
        << "before " << c.before << ", line " << c.line << ", cursor " << c.cursor;
  }
}

TEST(LinePaintTest, EachClassInItsPaint) {
  expect_paints({
      {"",
       "MATCH (p:person {n: 1.5}) RETURN p.name, $x; // c",
       0,
       {"kw:MATCH", "br:(", "id:p", "lb:person", "br:{", "pr:n", "nu:1.5", "br:})", "kw:RETURN",
        "id:p", "pr:name", "pa:$x", "co:// c"}},
      {"",
       "-[:knows]-> 'a' `b` /* c */",
       0,
       {"br:[", "lb:knows", "br:]", "st:'a'", "st:`b`", "co:/* c */"}},
      {"", "call proc p", 0, {"pc:call", "pc:proc", "id:p"}},
      {"", "  \\set x 'y", 0, {"cm:\\set x 'y"}},
      {"", "", 0, {}},
  });
}

TEST(LinePaintTest, TheBracketAtTheCursorAndItsPartnerMatch) {
  expect_paints({
      // The byte at the cursor, else the one before it.
      {"", "f(a[1])", 1, {"id:f", "MATCH:(", "id:a", "br:[", "nu:1", "br:]", "MATCH:)"}},
      {"", "f(a[1])", 7, {"id:f", "MATCH:(", "id:a", "br:[", "nu:1", "br:]", "MATCH:)"}},
      {"", "f(a[1])", 4, {"id:f", "br:(", "id:a", "MATCH:[", "nu:1", "MATCH:]", "br:)"}},
      {"", "f(a[1])", 6, {"id:f", "MATCH:(", "id:a", "br:[", "nu:1", "br:]", "MATCH:)"}},
      {"", "f(a[1])", 3, {"id:f", "br:(", "id:a", "MATCH:[", "nu:1", "MATCH:]", "br:)"}},
      {"", "()", 1, {"MATCH:()"}},
      // Nothing to match: not at a bracket, or at one still open.
      {"", "f( x )", 4, {"id:f", "br:(", "id:x", "br:)"}},
      {"", "f(x", 2, {"id:f", "br:(", "id:x"}},
      // A bracket in a string is no bracket.
      {"", "('(')", 0, {"MATCH:(", "st:'('", "MATCH:)"}},
      // The partner may be on an earlier line.
      {"MATCH (p", ")", 1, {"MATCH:)"}},
      {"MATCH (p", ")", 0, {"MATCH:)"}},
  });
}

TEST(LinePaintTest, WhatCannotBeRightIsMarked) {
  expect_paints({
      {"", "RETURN 1)", 0, {"kw:RETURN", "nu:1", "ERROR:)"}},
      {"", "(]", 0, {"br:(", "ERROR:]"}},
      {"", "(]", 1, {"br:(", "ERROR:]"}},
      {"", "{)}", 0, {"MATCH:{", "ERROR:)", "MATCH:}"}},
      {"", "RETURN 'abc", 0, {"kw:RETURN", "ERROR:'abc"}},
      {"", "x /* c", 0, {"id:x", "ERROR:/* c"}},
      {"", "`n", 0, {"ERROR:`n"}},
      // An opening bracket left open is no fault: the statement goes on.
      {"", "MATCH (p:person", 0, {"kw:MATCH", "br:(", "id:p", "lb:person"}},
  });
}

TEST(LinePaintTest, EarlierLinesCarryIntoTheLine) {
  expect_paints({
      // A string or comment left open goes on, and ends in the line.
      {"RETURN 'a", "b' + 1", 0, {"st:b'", "nu:1"}},
      {"RETURN 'a", "b", 0, {"ERROR:b"}},
      {"\nRETURN /* a", "b */ x", 0, {"co:b */", "id:x"}},
      // A line comment ends with its line.
      {"RETURN 1 // a", "x", 0, {"id:x"}},
      // A bracket opened before is closed in the line; the label context goes on.
      {"MATCH (p", ":person)", 0, {"lb:person", "br:)"}},
      {"MATCH (p)", ")", 0, {"ERROR:)"}},
      // Only a statement's first line is a command.
      {"RETURN 1", "\\x", 0, {"id:x"}},
  });
}

TEST(LinePaintTest, ThemeGivesEachClassItsOwnLookBesidesTheConsolesOwnWords) {
  EXPECT_EQ(paint_sequence(Paint::kPlain), "");
  std::set<std::string_view> looks;
  for (const Paint paint :
       {Paint::kKeyword, Paint::kLabel, Paint::kProperty, Paint::kString, Paint::kNumber,
        Paint::kParameter, Paint::kComment, Paint::kMatch, Paint::kError, Paint::kCommand}) {
    const std::string_view sequence = paint_sequence(paint);
    EXPECT_TRUE(sequence.starts_with("\x1b[") && sequence.ends_with("m")) << sequence;
    // Neither plain blue nor yellow, which do not read on every background.
    EXPECT_EQ(sequence.find("34"), std::string_view::npos);
    EXPECT_EQ(sequence.find("33"), std::string_view::npos);
    EXPECT_TRUE(looks.insert(sequence).second) << "two classes look alike: " << sequence;
  }
  EXPECT_EQ(paint_sequence(Paint::kProcedure), paint_sequence(Paint::kCommand));
}

}  // namespace
}  // namespace zembrova::console
