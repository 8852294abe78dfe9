// The boxart writer: a statement's graph drawn from the dot format's text, hostile texts shown
// in visible form, and one line on the messages' stream where a graph is not drawn: too big,
// the layout program missing or cancelled.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "output/memory_stream.h"
#include "output/result_writer.h"
#include "support/path_override.h"
#include "support/temp.h"

namespace zembrova::output {
namespace {

using format::Format;
using value::Value;
using value::ValueKind;

Value text(std::string s) { return Value::make<ValueKind::String>(std::move(s)); }

value::VertexKey key(std::int64_t id, std::uint32_t type) {
  value::VertexKey key;
  key.id = id;
  key.type_id = type;
  return key;
}

// Type 3 is the id that written() labels "person"; edge() uses the same one for its ends, so its
// keys match these vertices.
Value vertex(std::int64_t id, std::vector<Value> properties) {
  return Value::make<ValueKind::Vertex>(value::Vertex{key(id, 3), std::move(properties)});
}

Value edge(std::int64_t src, std::int64_t dst) {
  value::EdgeKey id;
  id.src_vertex_key = key(src, 3);
  id.dst_vertex_key = key(dst, 3);
  id.type_id = 4;
  return Value::make<ValueKind::Edge>(value::Edge{id, {text("since 2015")}});
}

struct Written {
  std::string out;
  std::string messages;
};

// A memory stream's buffer and size are up to date only after a flush or close. Messages are
// flushed here before they are read, while the output relies on the flushes the writer itself
// makes.
Written written(const value::DataSet& batch, const picture::RunLimits& layout = {}) {
  const value::LabelMap labels = {{3, "person"}, {4, "knows"}};
  MemoryStream out;
  MemoryStream messages;
  const std::unique_ptr<ResultWriter> writer =
      make_result_writer(Format::kBoxart, out.get(), text::Controls::kAsTheyAre,
                         {.messages = messages.get(), .layout = layout});
  EXPECT_FALSE(writer->write_batch(RecordBatch(batch, labels)));
  EXPECT_FALSE(writer->finish());  // a graph not drawn is no failure of the output
  std::fflush(messages.get());
  return {out.text(), messages.text()};
}

// The property texts carry a terminal escape sequence, a bell, DOT syntax that would close a
// string, and \N, which Graphviz replaces by the node's name in a label.
value::DataSet two_people() {
  value::DataSet data{{"v"}, {}};
  data.rows.push_back({{vertex(1, {text("Ann \x1b[31mred\x07"), text("\"q\" -> n9; }")})}, 0});
  data.rows.push_back({{vertex(2, {text("back\\N slash")})}, 0});
  data.rows.push_back({{edge(1, 2)}, 0});
  return data;
}

TEST(BoxartWriterTest, TheGraphIsDrawnWithServerTextsVisible) {
  const Written drawn = written(two_people());
  EXPECT_EQ(drawn.messages, "");
  // No schema comes with the rows, so properties are named by position: "1:" and "2:". The
  // backslash is expected as the similar character ⧵, and "┌" shows that a box was really drawn.
  for (const std::string_view shown : {"person", "1: Ann \\x1B[31mred\\x07", "2: \"q\" -> n9; }",
                                       "1: back⧵N slash", "knows", "┌"}) {
    EXPECT_NE(drawn.out.find(shown), std::string::npos) << shown << " in\n" << drawn.out;
  }
  // The cast matters where char is signed: the UTF-8 bytes of the box lines, 0x80 and above, would
  // be negative and fail the comparison.
  for (const char c : drawn.out) {
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_TRUE(byte >= 0x20 || byte == '\n') << "raw control byte " << int{byte};
  }
}

// A batch with only a text cell leaves both streams empty, so a missing graph is not even worth a
// message.
TEST(BoxartWriterTest, AGraphWithoutElementsDrawsNothing) {
  const Written drawn = written(value::DataSet{{"n"}, {{{text("no graph")}, 0}}});
  EXPECT_EQ(drawn.out, "");
  EXPECT_EQ(drawn.messages, "");
}

TEST(BoxartWriterTest, AGraphAboveTheBoundIsToldNotDrawn) {
  value::DataSet data{{"v"}, {}};
  // The <= makes ids 0 to 60, which is 61 vertices against a bound of 60. The edge below joins two
  // of them and so adds no vertex.
  for (std::int64_t id = 0; id <= static_cast<std::int64_t>(picture::kTextDrawingMaxNodes); ++id) {
    data.rows.push_back({{vertex(id, {})}, 0});
  }
  data.rows.push_back({{edge(1, 2)}, 0});
  const Written drawn = written(data);
  EXPECT_EQ(drawn.out, "");
  EXPECT_EQ(drawn.messages,
            "boxart: the graph of 61 vertices and 1 edge is too big to draw as text (at most 60 "
            "vertices)\n");
}

TEST(BoxartWriterTest, ALayoutThatCannotRunIsToldInOneLine) {
  {
    // The override's lifetime ends with this block, before the cancelled run below starts.
    const testing::TempDir empty;
    const testing::PathOverride path(empty.path().string());
    const Written drawn = written(two_people());
    EXPECT_EQ(drawn.out, "");
    EXPECT_EQ(drawn.messages,
              "boxart: graph-easy is not installed: install the Debian package "
              "libgraph-easy-perl\n");
  }
  // The byte is in the pipe before the writer runs, so the read end is readable from the start and
  // the cancel does not depend on timing.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::write(ends[1], "x", 1), 1);
  const Written cancelled = written(two_people(), {.cancel_fd = ends[0]});
  EXPECT_EQ(cancelled.out, "");
  EXPECT_EQ(cancelled.messages, "boxart: graph-easy was cancelled\n");
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace zembrova::output
