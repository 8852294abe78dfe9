/*
 * Builds messages through their generated setters, turns them into text with structured_text and
 * mostly compares whole strings, so a changed field order, indent or trailing comma fails a test.
 * Flat messages come first, then nested ones and lists, then the variants of a value; the last
 * test looks for fragments only, to tell an absent optional field from an empty one. In the
 * expected texts each nesting level adds four spaces, and Some( ... ) or None shows whether a
 * field with presence is set. The tests share no state.
 */
#include "protocol/structured_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common.pb.h"

namespace zembrova::protocol {
namespace {

// Fields that were never set are printed with their defaults, such as `charset_name: ""` and
// `create_time: 0`, so the text lists the same fields whatever the message holds. No newline
// follows the closing brace.
TEST(StructuredText, GraphMsg) {
  common::GraphMsg graph;
  graph.set_graph_id(3);
  graph.set_graph_name("g");
  graph.set_partition_number(1);
  graph.set_replica_number(1);
  EXPECT_EQ(structured_text(graph),
            "GraphMsg {\n"
            "    graph_id: 3,\n"
            "    graph_name: \"g\",\n"
            "    charset_name: \"\",\n"
            "    collate_name: \"\",\n"
            "    comment: \"\",\n"
            "    create_time: 0,\n"
            "    partition_number: 1,\n"
            "    replica_number: 1,\n"
            "    status: \"\",\n"
            "    version: 0,\n"
            "}");
}

// A list with items puts each on its own lines, while the empty `indexes` stays on one line as
// `[]`.
TEST(StructuredText, VertexSchemaWithNestedMessagesAndLists) {
  common::VertexSchemaMsg schema;
  schema.set_vertex_type_name("person");
  schema.set_schema_version(-2);
  schema.set_key_type("bigint");
  auto* property = schema.add_properties();
  property->set_property_id(1);
  property->set_property_name("na\"me\x07");
  property->set_nullable(true);
  // Gives two layers of Some in the text: the outer one because the field is present, the inner
  // one because the value has a variant selected.
  property->mutable_default_value()->set_valuei32(7);
  // This field tracks presence, so setting it to an empty string prints Some around "". The
  // never-set `property_type` has no such wrapper and prints a bare "".
  property->set_v_index_type("");
  // The first mutable call creates the nested message and the second returns the same one, so both
  // fields end up in one PartitionSchemaMsg.
  schema.mutable_partition_schema()->set_method("a");
  schema.mutable_partition_schema()->set_column("b");
  EXPECT_EQ(structured_text(schema),
            "VertexSchemaMsg {\n"
            "    graph_id: 0,\n"
            "    vertex_type_id: 0,\n"
            "    vertex_type_name: \"person\",\n"
            "    schema_version: -2,\n"
            "    data_version: 0,\n"
            "    status: \"\",\n"
            "    key_type: \"bigint\",\n"
            "    key_length: 0,\n"
            "    properties: [\n"
            "        PropertyMsg {\n"
            "            property_id: 1,\n"
            "            property_name: \"na\\\"me\\u{7}\",\n"
            "            property_type: \"\",\n"
            "            type_length: 0,\n"
            "            nullable: true,\n"
            "            primary_key: false,\n"
            "            default_value: Some(\n"
            "                ValueMsg {\n"
            "                    object: Some(\n"
            "                        ValueI32(\n"
            "                            7,\n"
            "                        ),\n"
            "                    ),\n"
            "                },\n"
            "            ),\n"
            "            index_num: 0,\n"
            "            order: 0,\n"
            "            comment: \"\",\n"
            "            is_unique: false,\n"
            "            is_full_text: false,\n"
            "            v_index_type: Some(\n"
            "                \"\",\n"
            "            ),\n"
            "        },\n"
            "    ],\n"
            "    partition_schema: Some(\n"
            "        PartitionSchemaMsg {\n"
            "            method: \"a\",\n"
            "            column: \"b\",\n"
            "        },\n"
            "    ),\n"
            "    rankable: false,\n"
            "    comment: \"\",\n"
            "    indexes: [],\n"
            "}");
}

// Each value differs in which variant is selected, and the variant's name becomes a wrapper inside
// Some. With none selected the object is None.
TEST(StructuredText, ValueVariants) {
  common::ValueMsg none;
  common::ValueMsg bytes;
  // String variants are shown as lists of decimal byte values, not as quoted text: "hi" gives 104
  // and 105.
  bytes.set_valuestr("hi");
  common::ValueMsg empty_bytes;
  // Setting an empty string still selects the variant, so the result is an empty list inside Some,
  // not None.
  empty_bytes.set_valuestr("");
  common::ValueMsg whole;
  // A whole number keeps its ".0" in this form.
  whole.set_valuefloat(1.0f);
  common::ValueMsg tiny;
  // Small numbers stay in exponent form here, 1.5e-5, whereas value_text writes such numbers out
  // in full.
  tiny.set_valuedouble(1.5e-5);
  common::ValueMsg vid;
  // Only one of the two ids is set: `id_str` shows the byte 97 inside Some and `id_int` shows
  // None. The label has no presence and prints as "".
  vid.mutable_valuevid()->set_id_str("a");
  common::ValueMsg list;
  // An array element is a complete value with its own `object` layer, not just the bare bool.
  list.mutable_valuearray()->add_value()->set_valuebool(true);

  const std::vector<std::pair<common::ValueMsg, std::string>> cases = {
      {none, "ValueMsg {\n    object: None,\n}"},
      {bytes,
       "ValueMsg {\n    object: Some(\n        ValueStr(\n            [\n                104,\n"
       "                105,\n            ],\n        ),\n    ),\n}"},
      {empty_bytes,
       "ValueMsg {\n    object: Some(\n        ValueStr(\n            [],\n        ),\n"
       "    ),\n}"},
      {whole,
       "ValueMsg {\n    object: Some(\n        ValueFloat(\n            1.0,\n        ),\n"
       "    ),\n}"},
      {tiny,
       "ValueMsg {\n    object: Some(\n        ValueDouble(\n            1.5e-5,\n        ),\n"
       "    ),\n}"},
      {vid,
       "ValueMsg {\n    object: Some(\n        ValueVid(\n            VidMsg {\n"
       "                id_str: Some(\n                    [\n                        97,\n"
       "                    ],\n                ),\n                id_int: None,\n"
       "                label: \"\",\n            },\n        ),\n    ),\n}"},
      {list,
       "ValueMsg {\n    object: Some(\n        ValueArray(\n            ArrayMsg {\n"
       "                value: [\n                    ValueMsg {\n"
       "                        object: Some(\n                            ValueBool(\n"
       "                                true,\n                            ),\n"
       "                        ),\n                    },\n                ],\n"
       "            },\n        ),\n    ),\n}"},
  };
  // The value's debug text is added to a failure, since the loop gives no other hint about which
  // case failed.
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(structured_text(value), expected) << value.ShortDebugString();
  }
}

TEST(StructuredText, DefaultValuePresence) {
  common::PropertyMsg absent;
  common::PropertyMsg empty;
  // The call alone marks the field as present, although nothing is set in the message it returns.
  // That is the whole difference between `empty` and `absent`.
  empty.mutable_default_value();
  const std::string absent_text = structured_text(absent);
  const std::string empty_text = structured_text(empty);
  EXPECT_NE(absent_text.find("    default_value: None,\n"), std::string::npos);
  EXPECT_NE(
      empty_text.find("    default_value: Some(\n        ValueMsg {\n            object: None,\n"
                      "        },\n    ),\n"),
      std::string::npos);
  EXPECT_NE(absent_text.find("    v_index_type: None,\n"), std::string::npos);
}

}  // namespace
}  // namespace zembrova::protocol
