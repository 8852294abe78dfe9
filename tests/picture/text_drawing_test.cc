// The text drawing (graph-easy) and the images (Graphviz) of small graphs: every label drawn,
// no raw control byte whatever the DOT holds, the width bound kept, and a missing program named
// by its package.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/picture.h"
#include "support/path_override.h"
#include "support/temp.h"
#include "text/display_width.h"

namespace zembrova::picture {
namespace {

using testing::PathOverride;
using testing::TempDir;

// As the dot writer writes a result of two people, a city, and edges between them.
constexpr std::string_view kGraph = R"(digraph {
  node [shape=box, fontname="Helvetica", fontsize=10];
  edge [fontname="Helvetica", fontsize=9];
  n1 [label="person\n1\nname: Ann\nage: 31", tooltip="person\n1\nname: Ann\nage: 31"];
  n2 [label="person\n2", tooltip="person\n2", style=dashed];
  n3 [label="city\na-1\nname: Oslo", tooltip="city\na-1\nname: Oslo"];
  n1 -> n2 [label="knows", tooltip="knows\nrank: 0"];
  n2 -> n1 [label="knows\nrank: 3", tooltip="knows\nrank: 3"];
  n1 -> n3 [label="lives_in", tooltip="lives_in\nrank: 0"];
}
)";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t end = text.find('\n', from);
    lines.push_back(text.substr(from, end - from));
    from = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

void expect_terminal_safe(const std::string& drawn, std::size_t columns) {
  for (const std::string& line : lines_of(drawn)) {
    EXPECT_LE(text::display_width(line), columns) << line;
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7f)
          << "raw control byte " << int{byte} << " in " << line;
    }
    EXPECT_EQ(line.find("\xc2\x9b"), std::string::npos) << "raw C1 CSI in " << line;
  }
}

TEST(TextDrawingTest, EveryLabelIsDrawnInBoxesWithinTheColumns) {
  const auto drawn = draw_text(kGraph, 80, {});
  ASSERT_TRUE(drawn) << drawn.error().message;
  for (const std::string_view label : {"person", "name: Ann", "age: 31", "city", "a-1",
                                       "name: Oslo", "knows", "rank: 3", "lives_in"}) {
    EXPECT_NE(drawn->find(label), std::string::npos) << label << " in\n" << *drawn;
  }
  EXPECT_NE(drawn->find("┌"), std::string::npos) << *drawn;
  EXPECT_NE(drawn->find("▼"), std::string::npos) << *drawn;
  expect_terminal_safe(*drawn, 80);
  EXPECT_EQ(drawn->back(), '\n');
}

TEST(TextDrawingTest, ADrawingWiderThanTheColumnsIsRefused) {
  const auto drawn = draw_text(kGraph, 12, {});
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error().kind, Failure::Kind::kTooWide);
  const auto unbounded = draw_text(kGraph, 0, {});
  EXPECT_TRUE(unbounded) << unbounded.error().message;
}

// Labels in the visible form the dot writer gives them, DOT syntax inside quoted strings,
// backslashes, and raw control bytes, which the dot writer never writes, in a DOT made by hand:
// the layout ends, and nothing raw reaches the drawing.
TEST(TextDrawingTest, HostileLabelsNeverReachTheDrawingRaw) {
  const std::string dot =
      "digraph {\n"
      R"(  n1 [label="red\\x1B[31mX \"q\" -> n9 }; {", tooltip="t"];)"
      "\n"
      "  n2 [label=\"raw \x1b]0;title\x07 \x1b[2J \xc2\x9b"
      "31m \x7f \r end\"];\n"
      R"(  n3 [label="digraph { a -> b } // #", tooltip="x" + "y"];)"
      "\n"
      "  n1 -> n2 [label=\"\\\\N \\\\l ;\"];\n"
      "  n2 -> n3 [label=\"\x1b[1m\"];\n"
      "}\n";
  const auto drawn = draw_text(dot, 0, {});
  ASSERT_TRUE(drawn) << drawn.error().message;
  expect_terminal_safe(*drawn, std::string::npos);
  EXPECT_NE(drawn->find(R"(red\x1B[31mX "q" -> n9 }; {)"), std::string::npos) << *drawn;
  EXPECT_NE(drawn->find("digraph { a -> b } // #"), std::string::npos) << *drawn;
  EXPECT_NE(drawn->find(R"(\x1B]0;title\x07)"), std::string::npos) << *drawn;
  // A backslash before what graph-easy takes for an escape is drawn as U+29F5 (\N would make
  // it recurse until it is killed).
  EXPECT_NE(drawn->find("⧵N ⧵l ;"), std::string::npos) << *drawn;
}

TEST(TextDrawingTest, AMissingLayoutProgramNamesItsPackage) {
  const TempDir empty;
  const PathOverride path(empty.path().string());
  const auto drawn = draw_text(kGraph, 80, {});
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error().kind, Failure::Kind::kMissingProgram);
  EXPECT_NE(drawn.error().message.find("libgraph-easy-perl"), std::string::npos);
  const auto image = render_image(kGraph, ImageKind::kPng, {});
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().kind, Failure::Kind::kMissingProgram);
  EXPECT_EQ(image.error().message, "dot is not installed: install the Debian package graphviz");
}

TEST(TextDrawingTest, GraphvizMakesEachImageKind) {
  struct Case {
    ImageKind kind;
    std::string_view starts;
  };
  for (const Case& c : std::vector<Case>{{ImageKind::kPng, "\x89PNG\r\n\x1a\n"},
                                         {ImageKind::kSvg, "<?xml"},
                                         {ImageKind::kPdf, "%PDF-"}}) {
    const auto image = render_image(kGraph, c.kind, {});
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image->substr(0, c.starts.size()), c.starts);
  }
  const auto svg = render_image(kGraph, ImageKind::kSvg, {});
  ASSERT_TRUE(svg);
  EXPECT_NE(svg->find("name: Oslo"), std::string::npos);
}

TEST(TextDrawingTest, DotThatIsNoGraphFailsWithTheProgramsWords) {
  const auto drawn = draw_text("digraph { a -> }", 80, {});
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error().kind, Failure::Kind::kFailed);
  EXPECT_EQ(drawn.error().message.rfind("graph-easy failed", 0), 0u) << drawn.error().message;
  const auto image = render_image("digraph { a -> }", ImageKind::kPng, {});
  ASSERT_FALSE(image);
  EXPECT_EQ(image.error().message.rfind("dot failed: ", 0), 0u) << image.error().message;
}

}  // namespace
}  // namespace zembrova::picture
