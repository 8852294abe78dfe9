/*
 * Checks which names learn_result gathers from a batch of results into SessionNames, and under
 * which kind and label it files them. Batches come in two forms, protocol messages built by
 * ProtocolRows and a DataSet whose values carry type ids that a LabelMap turns into labels. The
 * statement's own labels, from statement_labels, tie property columns to labels, and a ResultScan
 * bounds how much of a batch is looked at.
 */
#include "console/result_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/protocol_rows.h"
#include "support/value_messages.h"

namespace zembrova::console {
namespace {

using testing::array;
using testing::edge;
using testing::edge_schema;
using testing::graph_schema;
using testing::ProtocolRows;
using testing::text;
using testing::vertex;
using testing::vertex_schema;
using value::Value;
using value::ValueKind;

// Sorting makes the checks independent of the order in which SessionNames gives its names. The
// views are copied into strings, so the result does not depend on the storage behind them.
std::vector<std::string> sorted(const std::vector<std::string_view>& names) {
  std::vector<std::string> out(names.begin(), names.end());
  std::sort(out.begin(), out.end());
  return out;
}

using Names = std::vector<std::string>;

// SHOW SCHEMA as the demo server answers it: a graph, two vertex schemas and an edge schema.
TEST(ResultNamesTest, LearnsLabelsAndTheirPropertiesFromSchemaValues) {
  common::ValueMsg person = vertex_schema("person", {"name", "age"});
  common::IndexSchemaMsg* index = person.mutable_valuevertexschema()->add_indexes();
  index->set_index_name("person_by_name");
  // Not among the properties given to vertex_schema above, so "nickname" can be learned only by
  // reading the index.
  index->add_properties()->set_property_name("nickname");
  // "human" has no schema of its own here: it is known only as an end of the edge schema "knows",
  // and must still become a vertex label.
  const ProtocolRows rows({"name", "definition"},
                          {{text("social"), graph_schema("social")},
                           {text("person"), person},
                           {text("city"), vertex_schema("city", {"name", "population"})},
                           {text("knows"), edge_schema("knows", {"since"}, "person", "human")}});
  SessionNames names;
  learn_result(rows.batch(), {}, {}, names);

  EXPECT_EQ(sorted(names.of_kind(NameKind::kVertexLabel)), (Names{"city", "human", "person"}));
  EXPECT_EQ(sorted(names.of_kind(NameKind::kEdgeLabel)), Names{"knows"});
  EXPECT_EQ(sorted(names.properties_of("person")), (Names{"age", "name", "nickname"}));
  EXPECT_EQ(sorted(names.properties_of("city")), (Names{"name", "population"}));
  EXPECT_EQ(sorted(names.properties_of("knows")), Names{"since"});
  // Column names, the name of the index and the name of the graph are kept, but as neither labels
  // nor properties.
  EXPECT_EQ(sorted(names.of_kind(NameKind::kOther)),
            (Names{"definition", "name", "person_by_name", "social"}));
  // Texts are data, not names.
  EXPECT_EQ(sorted(names.properties_of("")), Names{});
}

// Ordinary results: the labels of vertices, edges and paths, and the properties their columns
// name, of the labels the statement binds.
TEST(ResultNamesTest, LearnsFromVerticesEdgesPathsAndColumns) {
  common::ValueMsg path;
  common::PathMsg* steps = path.mutable_valuepath();
  *steps->mutable_src_vid() = testing::vid(1, "start");
  common::SubPathMsg* step = steps->add_sub_paths();
  *step->mutable_dst_vid() = testing::vid(2, "stop");
  step->mutable_eid()->set_label("goes");
  // Values are searched whatever their column is called: the vertex "city" sits in a list under
  // "b.age" and the path under "c.since". The row has cells for the first five columns only;
  // "joined" and "rank" are learned from the header alone.
  const ProtocolRows rows({"a.name", "k", "b.age", "c.since", "x", "joined", "rank"},
                          {{text("Ann"), edge(1, "person", 2, "robot", "knows"),
                            array({vertex(3, "city"), text("label: fake")}), path, text("x")}});
  // "a" and "c" are bound, "b" is not.
  const StatementLabels statement = statement_labels(
      "MATCH (a:human:person)-[c:knows]->(b) "
      "RETURN a.name, k, b.age, c.since, x, a.joined AS joined, b.rank AS rank");
  SessionNames names;
  learn_result(rows.batch(), {}, statement, names);

  // "human" is absent: the statement names it, but no value carries it. "person" and "robot" come
  // from the ends of the edge, "start" and "stop" from the path.
  EXPECT_EQ(sorted(names.of_kind(NameKind::kVertexLabel)),
            (Names{"city", "person", "robot", "start", "stop"}));
  EXPECT_EQ(sorted(names.of_kind(NameKind::kEdgeLabel)), (Names{"goes", "knows"}));
  // "name" comes from the column "a.name", "joined" from the returned item a.joined. As "a" is
  // bound to two labels, both get both properties.
  EXPECT_EQ(sorted(names.properties_of("person")), (Names{"joined", "name"}));
  EXPECT_EQ(sorted(names.properties_of("human")), (Names{"joined", "name"}));
  EXPECT_EQ(sorted(names.properties_of("knows")), Names{"since"});
  // "b" has no label, so the property of "b.age" is filed under the empty label. The column
  // "rank", returned from b.rank, is not: it stays a plain name below.
  EXPECT_EQ(sorted(names.properties_of("")), Names{"age"});
  EXPECT_EQ(sorted(names.of_kind(NameKind::kOther)), (Names{"joined", "k", "rank", "x"}));
}

// The MessagePack form: labels through the label map, which are names too.
TEST(ResultNamesTest, LearnsFromRecordsThroughTheirLabelMap) {
  value::DataSet data;
  data.column_names = {"v", "e"};
  value::VertexKey key{.id = std::int64_t{1}, .type_id = 8};
  value::EdgeKey edge_key{.src_vertex_key = key, .dst_vertex_key = key, .type_id = 9};
  // The second cell holds only the key of an edge; its type id 9 is enough to find the label
  // "knows".
  data.rows.push_back({{Value::make<ValueKind::Vertex>(value::Vertex{key, {}}),
                        Value::make<ValueKind::EdgeKey>(edge_key)}});
  const value::LabelMap labels = {{8, "person"}, {9, "knows"}, {10, "unused"}};
  SessionNames names;
  learn_result(output::RecordBatch(data, labels), labels, {}, names);

  EXPECT_EQ(sorted(names.of_kind(NameKind::kVertexLabel)), Names{"person"});
  EXPECT_EQ(sorted(names.of_kind(NameKind::kEdgeLabel)), Names{"knows"});
  // Every name of the label map is kept here, even "unused", which no value refers to and which is
  // therefore no vertex or edge label above.
  EXPECT_EQ(sorted(names.of_kind(NameKind::kOther)),
            (Names{"e", "knows", "person", "unused", "v"}));
}

// Whatever a server sends, a batch costs no more than its rows and values looked at.
TEST(ResultNamesTest, LooksAtABoundedPartOfABatch) {
  std::vector<std::vector<common::ValueMsg>> many_rows;
  for (int row = 0; row < 5; ++row) many_rows.push_back({vertex(row, "r" + std::to_string(row))});
  std::vector<common::ValueMsg> items;
  for (int item = 0; item < 10; ++item) items.push_back(vertex(item, "i" + std::to_string(item)));
  const ProtocolRows rows({"v"}, many_rows);
  const ProtocolRows list({"v"}, {{array(items)}});
  // Each batch meets a different bound: five rows of one value stop at 3 rows, with 3 of 5 values
  // used; the single row with a list of ten stops at 5 values.
  const ResultScan small{.rows = 3, .values = 5};
  SessionNames names;
  learn_result(rows.batch(), {}, {}, names, small);
  EXPECT_EQ(sorted(names.of_kind(NameKind::kVertexLabel)), (Names{"r0", "r1", "r2"}));
  SessionNames from_list;
  // The cell itself counts, then its first four items.
  learn_result(list.batch(), {}, {}, from_list, small);
  EXPECT_EQ(sorted(from_list.of_kind(NameKind::kVertexLabel)), (Names{"i0", "i1", "i2", "i3"}));
}

// Only names are kept: identifiers of at most kMaxNameLength bytes.
TEST(ResultNamesTest, KeepsOnlyNames) {
  const std::string longest(kMaxNameLength, 'n');
  const std::string too_long(kMaxNameLength + 1, 'n');
  // A blank, a hyphen or a letter outside ASCII keeps a name out, and so does one byte more than
  // kMaxNameLength.
  const ProtocolRows rows({"ok", "two words", "p.caf\xc3\xa9"},
                          {{vertex(1, longest), vertex(2, too_long), vertex(3, "a-b"),
                            vertex_schema("v", {"good", "bad name", too_long})}});
  SessionNames names;
  learn_result(rows.batch(), {}, {}, names);
  // The schema's label "v" and its property "good" survive although the two other properties are
  // refused: each name is judged by itself.
  EXPECT_EQ(sorted(names.of_kind(NameKind::kVertexLabel)), (Names{longest, "v"}));
  EXPECT_EQ(sorted(names.of_kind(NameKind::kOther)), Names{"ok"});
  EXPECT_EQ(sorted(names.of_kind(NameKind::kProperty)), Names{"good"});
}

}  // namespace
}  // namespace zembrova::console
