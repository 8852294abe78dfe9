// What \graph draws: the graph of the last statement that finished, and the property names the
// session's schema values gave, which outlast the statement that gave them.
#include "console/last_graph.h"

#include <gtest/gtest.h>

#include "common.pb.h"
#include "output/batch.h"
#include "value/data_set.h"

namespace zembrova::console {
namespace {

using value::Value;
using value::ValueKind;

value::DataSet vertices(std::vector<std::int64_t> ids) {
  value::DataSet data{{"v"}, {}};
  for (const std::int64_t id : ids) {
    value::VertexKey key;
    key.id = id;
    key.type_id = 1;
    data.rows.push_back({{Value::make<ValueKind::Vertex>(value::Vertex{
                             key, {Value::make<ValueKind::String>("p" + std::to_string(id))}})},
                         0});
  }
  return data;
}

value::DataSet schema() {
  common::VertexSchemaMsg schema;
  schema.set_vertex_type_name("person");
  schema.add_properties()->set_property_name("name");
  value::DataSet data{{"s"}, {}};
  data.rows.push_back({{Value::make<ValueKind::VertexSchema>(schema)}, 0});
  return data;
}

TEST(LastGraphTest, TheGraphOfTheLastFinishedStatementWithTheSessionsNames) {
  const value::LabelMap labels = {{1, "person"}};
  output::PropertyNames names;
  LastGraph last(names);
  EXPECT_EQ(last.graph(), nullptr);

  last.begin();
  last.see(output::RecordBatch(vertices({1, 2}), labels));
  last.see(output::RecordBatch(vertices({2, 3}), labels));
  last.end(true);
  ASSERT_NE(last.graph(), nullptr);
  EXPECT_EQ(last.graph()->node_count(), 3u);
  EXPECT_EQ(last.graph()->property_name(true, "person", 0), "1");

  // A statement that did not finish leaves no graph, but the names its schema gave stay.
  last.begin();
  last.see(output::RecordBatch(schema(), labels));
  last.end(false);
  EXPECT_EQ(last.graph(), nullptr);
  ASSERT_NE(names.find(true, "person"), nullptr);

  last.begin();
  last.see(output::RecordBatch(vertices({4}), labels));
  last.end(true);
  ASSERT_NE(last.graph(), nullptr);
  EXPECT_EQ(last.graph()->node_count(), 1u);
  EXPECT_EQ(last.graph()->property_name(true, "person", 0), "name");
}

// The graph kept is bounded as the dot format's is.
TEST(LastGraphTest, TheGraphKeepsItsBound) {
  const value::LabelMap labels = {{1, "person"}};
  output::PropertyNames names;
  LastGraph last(names, {.elements = 2});
  last.begin();
  last.see(output::RecordBatch(vertices({1, 2, 3}), labels));
  last.end(true);
  ASSERT_NE(last.graph(), nullptr);
  EXPECT_EQ(last.graph()->node_count(), 2u);
  EXPECT_TRUE(last.graph()->incomplete());
}

}  // namespace
}  // namespace zembrova::console
