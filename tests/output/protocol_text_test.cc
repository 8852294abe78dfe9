/*
 * Pins the exact text that value_text gives for protobuf cells, from scalars and arrays to
 * vertices, edges, paths and schemas. Most tests fill a table of messages with their expected
 * texts and compare them in a loop; the schema test compares with structured_text instead. Which
 * fields were set matters as much as their values, since an unset part is shown as None while a
 * set zero, false or empty string is shown as itself. The tests share no state, and each builds
 * its own messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "output/cell_text.h"
#include "protocol/structured_text.h"
#include "support/value_messages.h"

namespace zembrova::output {
namespace {

using common::ValueMsg;
using protocol::structured_text;
using testing::array;
using testing::i32;
using testing::text;
using testing::vid;

TEST(ValueText, ScalarVariants) {
  ValueMsg none;
  ValueMsg yes;
  yes.set_valuebool(true);
  ValueMsg no;
  // Setting false still selects the bool variant, so the text is "false" and not the "None" of the
  // message above.
  no.set_valuebool(false);
  // Floats and doubles go in through their own fields because the width shows in the text: 0.1f
  // must give "0.1", though widened to a double it is 0.10000000149011612.
  const auto single = [](float f) {
    ValueMsg value;
    value.set_valuefloat(f);
    return value;
  };
  const auto twice = [](double d) {
    ValueMsg value;
    value.set_valuedouble(d);
    return value;
  };
  // The ends of the integer ranges catch a conversion through the wrong type: the largest unsigned
  // 64-bit value read as signed would print as -1.
  ValueMsg i64;
  i64.set_valuei64(std::numeric_limits<std::int64_t>::min());
  ValueMsg u64;
  u64.set_valueu64(std::numeric_limits<std::uint64_t>::max());
  ValueMsg u32;
  u32.set_valueu32(4294967295u);

  // Numbers are written without an exponent, so 1.5e-7 becomes 0.00000015. Nested arrays are
  // flattened without brackets, [[1], [2, 3]] giving "1, 2, 3", and an unset item keeps its place
  // as None.
  const std::vector<std::pair<ValueMsg, std::string>> cases = {
      {none, "None"},
      {yes, "true"},
      {no, "false"},
      {text("héllo, \"world\"\n"), "héllo, \"world\"\n"},
      {text("a\xff"), "a\uFFFD"},  // not UTF-8: shown with a replacement character
      {single(1.0f), "1"},
      {single(0.1f), "0.1"},
      {twice(1e20), "100000000000000000000"},
      {twice(1.5e-7), "0.00000015"},
      {twice(std::nan("")), "NaN"},
      {twice(-0.0), "-0"},
      {i32(-5), "-5"},
      {i64, "-9223372036854775808"},
      {u64, "18446744073709551615"},
      {u32, "4294967295"},
      {array({}), ""},
      {array({array({i32(1)}), array({i32(2), i32(3)})}), "1, 2, 3"},
      {array({text("a"), ValueMsg(), i32(0)}), "a, None, 0"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(value_text(value), expected) << value.ShortDebugString();
  }
}

TEST(ValueText, VertexIdentifiers) {
  // Given the number 5 and then the text "a", the text is the id shown.
  common::VidMsg both = vid(5, "p");
  both.set_id_str("a");
  common::VidMsg neither;
  neither.set_label("p");
  common::VidMsg empty_str;
  // An id set to the empty string counts as present and leaves nothing after "id: ", unlike the
  // unset id, which gives None.
  empty_str.set_id_str("");
  empty_str.set_label("x");
  const std::vector<std::pair<common::VidMsg, std::string>> cases = {
      {both, "id: a, label: p"},      {neither, "id: None, label: p"},
      {vid(7, ""), "id: 7, label: "}, {vid(0, "z"), "id: 0, label: z"},
      {empty_str, "id: , label: x"},
  };
  for (const auto& [v, expected] : cases) {
    ValueMsg value;
    *value.mutable_valuevid() = v;
    EXPECT_EQ(value_text(value), expected);
  }
}

TEST(ValueText, Elements) {
  // Only the source is set, so the destination is expected as "dest: [None]" wherever this edge id
  // is shown.
  common::EidMsg eid;
  *eid.mutable_src_vid() = vid(1, "a");
  eid.set_label("e");
  eid.set_rank(-1);
  ValueMsg eid_value;
  *eid_value.mutable_valueeid() = eid;

  // The mutable call alone selects the vertex variant and leaves it empty, so its frame is printed
  // with None inside instead of a bare "None".
  ValueMsg bare_vertex;
  bare_vertex.mutable_valuevertex();
  ValueMsg vertex;
  *vertex.mutable_valuevertex()->mutable_vid() = vid(2, "b");
  *vertex.mutable_valuevertex()->add_properties() = i32(9);
  *vertex.mutable_valuevertex()->add_properties() = text("x");

  ValueMsg edge;
  *edge.mutable_valueedge()->mutable_eid() = eid;
  *edge.mutable_valueedge()->add_properties() = i32(3);
  ValueMsg bare_edge;
  bare_edge.mutable_valueedge();

  const std::vector<std::pair<ValueMsg, std::string>> cases = {
      {eid_value, "src: [id: 1, label: a], dest: [None], label: e, rank: -1"},
      {bare_vertex, "vid: [None], properties: []"},
      {vertex, "vid: [id: 2, label: b], properties: [9, x]"},
      {edge, "eid: [src: [id: 1, label: a], dest: [None], label: e, rank: -1], properties: [3]"},
      {bare_edge, "eid: [None], properties: []"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(value_text(value), expected);
  }
}

TEST(ValueText, Paths) {
  common::PathMsg path;
  *path.mutable_src_vid() = vid(1, "a");
  // The path is copied here, before any step is added, so this value keeps only its start vertex
  // while the later copy has the steps.
  ValueMsg start_only;
  *start_only.mutable_valuepath() = path;

  // The edge gets a label alone, so its line shows None for both ends and the default rank 0.
  auto* step = path.add_sub_paths();
  step->mutable_eid()->set_label("e");
  *step->mutable_dst_vid() = vid(2, "b");
  path.add_sub_paths();  // a step with neither edge nor vertex
  ValueMsg steps;
  *steps.mutable_valuepath() = path;

  ValueMsg with_property;
  *with_property.mutable_valuepathwithproperty()->mutable_path() = *start_only.mutable_valuepath();
  *with_property.mutable_valuepathwithproperty()->add_properties() = i32(1);
  *with_property.mutable_valuepathwithproperty()->add_properties() = i32(2);
  ValueMsg without_path;
  without_path.mutable_valuepathwithproperty();

  // A step takes two lines, one for its edge and one for its vertex, even when both are unset; the
  // two steps therefore give four arrow lines.
  const std::vector<std::pair<ValueMsg, std::string>> cases = {
      {start_only, "Path: [\n    Vertex id: 1, label: a\n]"},
      {steps,
       "Path: [\n"
       "    Vertex id: 1, label: a\n"
       "->  Edge   src: [None], dest: [None], label: e, rank: 0\n"
       "->  Vertex id: 2, label: b\n"
       "->  Edge   None\n"
       "->  Vertex None\n"
       "]"},
      {with_property,
       "PathWithProperty: [\npath: [\n    Vertex id: 1, label: a\n], \nproperties: [1, 2]\n]"},
      {without_path, "PathWithProperty: [\npath: [\nNone\n], \nproperties: []\n]"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(value_text(value), expected);
  }
}

// One field is set in each schema message, and the expected text comes from structured_text on the
// inner message, not on the ValueMsg around it.
TEST(ValueText, SchemaVariantsUseTheStructuredForm) {
  ValueMsg graph;
  graph.mutable_valuegraphschema()->set_graph_name("g");
  ValueMsg pair;
  pair.mutable_valuevertextypepair()->set_from_id(4);
  ValueMsg index;
  index.mutable_valueindexschema()->set_index_name("i");
  ValueMsg vertex;
  vertex.mutable_valuevertexschema()->set_vertex_type_name("v");
  ValueMsg edge;
  edge.mutable_valueedgeschema()->set_edge_type_name("e");

  EXPECT_EQ(value_text(graph), structured_text(graph.valuegraphschema()));
  EXPECT_EQ(value_text(pair), structured_text(pair.valuevertextypepair()));
  EXPECT_EQ(value_text(index), structured_text(index.valueindexschema()));
  EXPECT_EQ(value_text(vertex), structured_text(vertex.valuevertexschema()));
  EXPECT_EQ(value_text(edge), structured_text(edge.valueedgeschema()));
  // A literal start, ten characters long, anchors the graph case, which would otherwise pass if
  // both functions returned the same wrong text.
  EXPECT_EQ(value_text(graph).substr(0, 10), "GraphMsg {");
}

}  // namespace
}  // namespace zembrova::output
