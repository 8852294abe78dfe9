// How \graph reads its argument: the words it knows, a file by its extension, else a statement.
#include "console/graph_command.h"

#include <gtest/gtest.h>

namespace zembrova::console {
namespace {

TEST(GraphRequestTest, WordsFilesAndStatements) {
  using Kind = GraphRequest::Kind;
  struct Case {
    std::string_view argument;
    Kind kind;
    GraphView view = GraphView::kAuto;
    GraphFile file = GraphFile::kSvg;
  };
  const Case cases[] = {
      {"", Kind::kDraw},
      {"text", Kind::kDraw, GraphView::kText},
      {"IMAGE", Kind::kDraw, GraphView::kImage},
      {"open", Kind::kOpen},
      {"out/g.svg", Kind::kFile, GraphView::kAuto, GraphFile::kSvg},
      {"g.PNG", Kind::kFile, GraphView::kAuto, GraphFile::kPng},
      {"g.pdf", Kind::kFile, GraphView::kAuto, GraphFile::kPdf},
      {"g.dot", Kind::kFile, GraphView::kAuto, GraphFile::kDot},
      {"g.graphml", Kind::kFile, GraphView::kAuto, GraphFile::kGraphml},
      // Only one word is a file; an extension alone names none.
      {"MATCH (n) RETURN 'a.svg'", Kind::kStatement},
      {".svg", Kind::kStatement},
      {"g.svgz", Kind::kStatement},
      {"g;", Kind::kStatement},
      {"text more", Kind::kStatement},
  };
  for (const Case& c : cases) {
    const GraphRequest request = graph_request(c.argument);
    EXPECT_EQ(request.kind, c.kind) << c.argument;
    EXPECT_EQ(request.view, c.view) << c.argument;
    if (c.kind == Kind::kFile) {
      EXPECT_EQ(request.file, c.file) << c.argument;
      EXPECT_EQ(request.text, c.argument);
    }
    if (c.kind == Kind::kStatement) {
      EXPECT_EQ(request.text, c.argument);
    }
  }
}

}  // namespace
}  // namespace zembrova::console
