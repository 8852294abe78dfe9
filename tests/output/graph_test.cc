// The graph the graph formats gather (one node per vertex key, one link per edge key, the bound)
// and the texts they write it with (DOT strings, XML text).

#include "output/graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common.pb.h"
#include "output/batch.h"
#include "output/dot_graph.h"
#include "output/dot_text.h"
#include "output/graph_cells.h"
#include "output/graph_text.h"
#include "output/graphml_document.h"
#include "output/property_names.h"
#include "value/data_set.h"

namespace zembrova::output {
namespace {

using namespace std::string_literals;

VertexId number(std::int64_t id, std::string_view label = "person") {
  return {false, id, {}, label};
}
VertexId text(std::string_view id, std::string_view label = "person") {
  return {true, 0, id, label};
}
EdgeId edge(VertexId src, VertexId dst, std::int64_t rank = 0) { return {src, dst, "knows", rank}; }

TEST(GraphTest, OneNodePerVertexKeyAndOneLinkPerEdgeKey) {
  Graph graph;
  EXPECT_EQ(graph.add_vertex(number(7), Seen::kKey), 0u);
  // The same id as a text, or with another label, is another vertex.
  EXPECT_EQ(graph.add_vertex(text("7"), Seen::kKey), 1u);
  EXPECT_EQ(graph.add_vertex(number(7, "city"), Seen::kKey), 2u);
  EXPECT_EQ(graph.add_vertex(number(7), Seen::kWithProperties), 0u);
  EXPECT_EQ(graph.add_edge(edge(number(7), number(8))), 0u);
  EXPECT_EQ(graph.add_edge(edge(number(7), number(8), 1)), 1u);
  EXPECT_EQ(graph.add_edge(edge(number(7), number(8))), 0u);
  EXPECT_EQ(graph.add_edge(edge(number(8), number(7))), 2u);
  ASSERT_EQ(graph.node_count(), 4u);
  EXPECT_EQ(graph.link_count(), 3u);
  EXPECT_EQ(graph.node(0).seen, Seen::kWithProperties);
  EXPECT_TRUE(graph.node(1).text_id);
  EXPECT_EQ(graph.node(2).label, "city");
  // Vertex 8 came as an edge's end only.
  EXPECT_EQ(graph.node(3).id, "8");
  EXPECT_EQ(graph.node(3).seen, Seen::kIdOnly);
  EXPECT_EQ(graph.link(2).src, 3u);
  EXPECT_EQ(graph.link(2).dst, 0u);
}

TEST(GraphTest, ManyElementsAreAllFoundAgain) {
  // Past several growths of the index, every key finds its own element.
  Graph graph;
  for (int i = 0; i < 5000; ++i) graph.add_edge(edge(number(i), number(i + 1)));
  EXPECT_EQ(graph.node_count(), 5001u);
  EXPECT_EQ(graph.link_count(), 5000u);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(graph.add_vertex(number(i), Seen::kKey), static_cast<std::uint32_t>(i));
    ASSERT_EQ(graph.add_edge(edge(number(i), number(i + 1))), static_cast<std::uint32_t>(i));
  }
  EXPECT_FALSE(graph.incomplete());
}

// Property texts for add_vertex and add_edge, counting how often they are made.
auto give(const std::vector<std::string>& texts, int* made = nullptr) {
  return [&texts, made]() -> const std::vector<std::string>& {
    if (made != nullptr) ++*made;
    return texts;
  };
}

TEST(GraphTest, TheFirstPropertiesStayAndKeepTheId) {
  Graph graph;
  const std::vector<std::string> ann = {"Ann", "31"};
  const std::vector<std::string> bob = {"Bob"};
  const std::vector<std::string> year = {"2015"};
  int made = 0;
  const std::uint32_t node = graph.add_vertex(text("a"), Seen::kKey);
  EXPECT_EQ(graph.add_vertex(text("a"), Seen::kWithProperties, give(ann, &made)), node);
  // Once the vertex has properties, later ones are not even made.
  EXPECT_EQ(graph.add_vertex(text("a"), Seen::kWithProperties, give(bob, &made)), node);
  EXPECT_EQ(made, 1);
  std::vector<std::string_view> texts;
  graph.node_properties(node, texts);
  EXPECT_EQ(texts, (std::vector<std::string_view>{"Ann", "31"}));
  EXPECT_EQ(graph.node(node).id, "a");
  const std::uint32_t link = graph.add_edge(edge(text("a"), text("b")), give(year));
  EXPECT_EQ(graph.add_edge(edge(text("a"), text("b")), give(bob)), link);
  graph.link_properties(link, texts);
  EXPECT_EQ(texts, (std::vector<std::string_view>{"2015"}));
}

TEST(GraphTest, PropertiesAreNamedByTheSchemaElseByPosition) {
  Graph graph;
  graph.name_vertex_properties("person", {"name", "age"});
  graph.name_vertex_properties("person", {"other"});  // the first naming stays
  EXPECT_EQ(graph.property_name(true, "person", 0), "name");
  EXPECT_EQ(graph.property_name(true, "person", 1), "age");
  EXPECT_EQ(graph.property_name(true, "person", 2), "3");
  EXPECT_EQ(graph.property_name(false, "person", 0), "1");
  EXPECT_EQ(graph.property_name(true, "city", 0), "1");
}

TEST(GraphTest, TheBoundLeavesNoLinkWithoutItsEnds) {
  Graph graph({.elements = 4});
  EXPECT_NE(graph.add_edge(edge(number(1), number(2))), Graph::kNone);  // 3 elements
  // An edge to a new vertex needs two more.
  EXPECT_EQ(graph.add_edge(edge(number(2), number(3))), Graph::kNone);
  EXPECT_TRUE(graph.incomplete());
  EXPECT_EQ(graph.node_count(), 2u);
  // One between known vertices fits, and elements already held are still found.
  EXPECT_NE(graph.add_edge(edge(number(2), number(1))), Graph::kNone);
  EXPECT_EQ(graph.add_edge(edge(number(1), number(2))), 0u);
  EXPECT_EQ(graph.add_vertex(number(1), Seen::kKey), 0u);
  EXPECT_EQ(graph.add_vertex(number(5), Seen::kKey), Graph::kNone);
  EXPECT_EQ(graph.element_count(), 4u);
}

// Vertices of 1,000-byte properties in a graph of 4 KiB: the graph's own bytes stay within the
// bound, and an element is taken with its properties or not at all.
TEST(GraphTest, TheByteBoundLeavesOutWhatDoesNotFit) {
  Graph graph({.elements = 100, .bytes = 4096});
  const std::vector<std::string> large = {std::string(1000, 'x')};
  std::uint32_t held = 0;
  for (int i = 0; i < 10; ++i) {
    if (graph.add_vertex(number(i), Seen::kWithProperties, give(large)) != Graph::kNone) ++held;
  }
  EXPECT_EQ(graph.bound_reached(), Graph::Bound::kBytes);
  EXPECT_EQ(held, 3u);
  EXPECT_EQ(graph.node_count(), held);
  EXPECT_LE(graph.bytes(), 4096u);
  std::vector<std::string_view> texts;
  for (std::uint32_t node = 0; node < held; ++node) {
    graph.node_properties(node, texts);
    EXPECT_EQ(texts.size(), 1u) << node;
  }
  // Small elements still fit; an edge with large properties is not taken, nor its new end.
  const std::uint32_t key = graph.add_vertex(number(100), Seen::kKey);
  ASSERT_NE(key, Graph::kNone);
  EXPECT_EQ(graph.add_edge(edge(number(100), number(101)), give(large)), Graph::kNone);
  EXPECT_EQ(graph.node_count(), held + 1);
  // A vertex held without properties stays so when they do not fit.
  EXPECT_EQ(graph.add_vertex(number(100), Seen::kWithProperties, give(large)), key);
  graph.node_properties(key, texts);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(graph.node(key).seen, Seen::kKey);
  EXPECT_LE(graph.bytes(), 4096u);
  EXPECT_EQ(graph.bound_reached(), Graph::Bound::kBytes);
}

TEST(DotTextTest, StringsAreQuotedAndEscaped) {
  const struct {
    std::string text;
    std::string dot;
  } cases[] = {
      {"", R"("")"},
      {"plain -- -> {} ; [x]", R"("plain -- -> {} ; [x]")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"two\nlines\n", R"("two\nlines\n")"},
      {"nul\0 esc\x1b cr\r tab\t"s, R"("nul\\x00 esc\\x1B cr\\r tab\\t")"},
      {"bad \xff utf-8", "\"bad \xef\xbf\xbd utf-8\""},
      {"rtl \xe2\x80\x8f mark", "\"rtl \xe2\x80\x8f mark\""},
  };
  for (const auto& c : cases) {
    std::string out;
    append_dot_string(out, c.text);
    EXPECT_EQ(out, c.dot) << c.text;
  }
}

TEST(DotTextTest, LongStringsArePiecesGraphvizReadsAsOne) {
  // Two-byte characters and escape pairs across every place a piece could end.
  std::string text;
  while (text.size() < 3 * kMaxPieceBytes) text += "\xc3\xa9\"x";
  std::string out;
  append_dot_string(out, text);
  std::string joined;
  std::size_t pieces = 0;
  for (std::size_t at = 0; at < out.size();) {
    ASSERT_EQ(out[at], '"');
    std::size_t end = at + 1;
    while (out[end] != '"' || out[end - 1] == '\\') ++end;
    const std::string piece = out.substr(at + 1, end - at - 1);
    EXPECT_LE(piece.size(), kMaxPieceBytes);
    EXPECT_NE(static_cast<unsigned char>(piece[0]) & 0xc0, 0x80) << "a piece starts mid-character";
    joined += piece;
    ++pieces;
    at = end + 1;
    if (at < out.size()) {
      ASSERT_EQ(out.substr(at, 3), " + ");
      at += 3;
    }
  }
  EXPECT_EQ(pieces, 4u);
  std::string escaped;
  for (char c : text) {
    if (c == '"') escaped += '\\';
    escaped += c;
  }
  EXPECT_EQ(joined, escaped);
}

TEST(DotTextTest, LabelsAreCutAndTooltipsWhole) {
  const std::string long_line(50, 'x');
  std::string out;
  append_element_attributes(out, {"person", "7", "note: " + long_line, "two: a\nb"}, 1);
  EXPECT_EQ(out, "label=\"person\\nnote: " + std::string(34, 'x') +
                     "…\\ntwo: a…\", tooltip=\"person\\n7\\nnote: " + long_line +
                     "\\ntwo: a\\nb\"");
}

TEST(XmlTextTest, TextsAreEscapedAndWhatXmlCannotHoldIsShown) {
  const struct {
    std::string text;
    std::string xml;
  } cases[] = {
      {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"tab\tlf\ncr\r", "tab&#9;lf&#10;cr&#13;"},
      {"del\x7f c1\xc2\x85\xc2\x9b \xc2\xa0", "del&#127; c1&#133;&#155; \xc2\xa0"},
      {"nul\0 bel\x07"s, R"(nul\x00 bel\x07)"},
      {"\xef\xbf\xbe \xef\xbf\xbf \xef\xbf\xbd", "\\uFFFE \\uFFFF \xef\xbf\xbd"},
      {"bad \xc3 utf-8", "bad \xef\xbf\xbd utf-8"},
      {"]]> \xe2\x80\x8f", "]]&gt; \xe2\x80\x8f"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_xml_text(out, c.text);
    EXPECT_EQ(out, c.xml) << c.text;
  }
}

}  // namespace
}  // namespace zembrova::output

namespace zembrova::output {
namespace {

using value::Value;
using value::ValueKind;

value::VertexKey record_key(std::int64_t id, std::uint32_t type_id) {
  value::VertexKey key;
  key.id = id;
  key.type_id = type_id;
  return key;
}

TEST(GraphCellsTest, MessagePackCellsNameTheirPropertiesByTheSchemaOfTheResult) {
  // A vertex inside a list, then the vertex schema of its label in a later row.
  common::VertexSchemaMsg schema;
  schema.set_vertex_type_name("person");
  schema.add_properties()->set_property_name("name");
  value::Vertex vertex{record_key(7, 1), {Value::make<ValueKind::String>("Ann")}};
  value::DataSet data{{"v"}, {}};
  data.rows.push_back(
      {{Value::make<ValueKind::Vector>({Value::make<ValueKind::Vertex>(std::move(vertex))})}, 0});
  data.rows.push_back({{Value::make<ValueKind::VertexSchema>(schema)}, 0});
  const value::LabelMap labels = {{1, "person"}};
  Graph graph;
  GraphCells(graph).add_batch(RecordBatch(data, labels));
  ASSERT_EQ(graph.node_count(), 1u);
  EXPECT_EQ(graph.node(0).label, "person");
  EXPECT_EQ(graph.node(0).id, "7");
  std::vector<std::string_view> texts;
  graph.node_properties(0, texts);
  EXPECT_EQ(texts, (std::vector<std::string_view>{"Ann"}));
  EXPECT_EQ(graph.property_name(true, "person", 0), "name");
}

// The names a session keeps come from one statement's schema values and name the properties of
// the next statements' graphs (in their DOT and GraphML texts), below the names a statement's
// own schema gives; a later schema of a label replaces the names kept for it.
TEST(GraphCellsTest, KeptNamesNameTheGraphsOfLaterStatements) {
  common::EdgeSchemaMsg edge_schema;
  edge_schema.set_edge_type_name("knows");
  edge_schema.add_properties()->set_property_name("since");
  const auto vertex_schema = [](std::vector<std::string> names) {
    common::VertexSchemaMsg schema;
    schema.set_vertex_type_name("person");
    for (const std::string& name : names) schema.add_properties()->set_property_name(name);
    return Value::make<ValueKind::VertexSchema>(schema);
  };
  const value::LabelMap labels = {{1, "person"}, {3, "knows"}};
  PropertyNames kept;
  {
    value::DataSet schemas{{"s"}, {}};
    schemas.rows.push_back({{vertex_schema({"nick", "years"})}, 0});
    schemas.rows.push_back({{Value::make<ValueKind::EdgeSchema>(edge_schema)}, 0});
    schemas.rows.push_back({{vertex_schema({"name", "age"})}, 0});
    Graph graph(GraphBounds{}, &kept);
    GraphCells(graph, &kept).add_batch(RecordBatch(schemas, labels));
    // The statement's own first naming stays for its graph.
    EXPECT_EQ(graph.property_name(true, "person", 0), "nick");
  }
  ASSERT_NE(kept.find(true, "person"), nullptr);
  EXPECT_EQ(*kept.find(true, "person"), (std::vector<std::string>{"name", "age"}));
  EXPECT_EQ(kept.find(false, "person"), nullptr);

  value::Vertex vertex{record_key(7, 1),
                       {Value::make<ValueKind::String>("Ann"), Value::make<ValueKind::Int32>(31),
                        Value::make<ValueKind::Int32>(5)}};
  value::Edge edge{{record_key(7, 1), record_key(8, 1), 3, 1, 0},
                   {Value::make<ValueKind::Int32>(2015)}};
  value::DataSet data{{"v", "e"}, {}};
  data.rows.push_back({{Value::make<ValueKind::Vertex>(std::move(vertex)),
                        Value::make<ValueKind::Edge>(std::move(edge))},
                       0});
  Graph later(GraphBounds{}, &kept);
  GraphCells(later, &kept).add_batch(RecordBatch(data, labels));
  const std::string dot = DotGraph().text(later);
  EXPECT_NE(dot.find("name: Ann\\nage: 31\\n3: 5"), std::string::npos) << dot;
  EXPECT_NE(dot.find("since: 2015"), std::string::npos) << dot;
  const std::string graphml = graphml_text(later);
  for (const char* key :
       {"attr.name=\"name\"", "attr.name=\"age\"", "attr.name=\"3\"", "attr.name=\"since\""}) {
    EXPECT_NE(graphml.find(key), std::string::npos) << key << "\n" << graphml;
  }
  // Without the kept names, the positions.
  Graph alone;
  GraphCells(alone).add_batch(RecordBatch(data, labels));
  EXPECT_NE(DotGraph().text(alone).find("1: Ann\\n2: 31"), std::string::npos);
}

TEST(PropertyNamesTest, ALabelBeyondTheBoundIsNotKept) {
  PropertyNames names;
  for (std::size_t i = 0; i < PropertyNames::kMaxLabels; ++i) {
    names.learn(true, "l" + std::to_string(i), {"a"});
  }
  names.learn(true, "one more", {"a"});
  EXPECT_EQ(names.find(true, "one more"), nullptr);
  // A label kept already takes new names; the other kind has room of its own.
  names.learn(true, "l0", {"b"});
  EXPECT_EQ(*names.find(true, "l0"), std::vector<std::string>{"b"});
  names.learn(false, "one more", {"a"});
  EXPECT_NE(names.find(false, "one more"), nullptr);
  // Names larger than the byte bound are not kept.
  names.learn(false, "huge", {std::string(PropertyNames::kMaxBytes, 'x')});
  EXPECT_EQ(names.find(false, "huge"), nullptr);
}

}  // namespace
}  // namespace zembrova::output
