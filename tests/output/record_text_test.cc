// Plain and labelled texts of every variant, and result tables.

#include <gtest/gtest.h>

#include <cmath>

#include "common.pb.h"
#include "output/cell_text.h"
#include "output/result_table.h"
#include "value/data_set.h"
#include "value/decimal.h"
#include "value/json_value.h"

namespace zembrova::output {
namespace {

using namespace value;  // the value model, throughout

// Ids 3 and 4 are the ones with names here. The cases use type ids 5 and 9 as well, which are
// missing from the map, to get "label: None" for an edge and for a vertex key.
const LabelMap kLabels = {{3, "person"}, {4, "knows"}};

// Fixes the partition at 0, so the plain text of such a key reads "partition_id: 0". The second
// member, 8 here and 2 in the string id case below, appears in neither text.
VertexKey key(std::int64_t id, std::uint32_t type) { return VertexKey{id, 8, 0, type}; }

Value int32(std::int32_t v) { return Value::make<ValueKind::Int32>(v); }

// Path 1 -[knows]-> 2 -[knows]-> 3 over persons.
Path two_step_path() {
  // A path is its source vertex followed by steps, each holding an edge key and the vertex that
  // the edge leads to. Each edge therefore has to start at the vertex where the step before it
  // ended. The ranks 0 and 1, the last member of the edge keys, tell the two edges apart in the
  // printed text.
  return Path{key(1, 3),
              {SubPath{EdgeKey{key(1, 3), key(2, 3), 4, 0, 0}, key(2, 3)},
               SubPath{EdgeKey{key(2, 3), key(3, 3), 4, 0, 1}, key(3, 3)}}};
}

// Each case pairs one value with both of its texts, since the two formatters differ in more than
// labels: vectors, paths and inline blobs also change shape. A change to either formatter has to
// keep the other column as it is.
TEST(ValueTextTest, PlainAndLabelledTextOfEveryVariant) {
  UuidValue uuid;
  // Gives the bytes 0x00, 0x11, 0x22 up to 15 * 17 = 255 = 0xff. All sixteen differ, so a swapped
  // byte or a misplaced dash shows up in the expected text.
  for (int i = 0; i < 16; ++i) uuid.bytes[i] = static_cast<std::uint8_t>(i * 17);
  const Path one_step{key(1, 3), {SubPath{EdgeKey{key(1, 3), key(2, 3), 4, 0, 0}, key(2, 3)}}};
  struct Case {
    Value value;
    // From to_text, which shows raw type ids and flattens vectors: [[1, 2], 3] becomes "1, 2, 3"
    // and an empty vector becomes an empty string. The plain text therefore can't be read back
    // into its nesting. A path starts with a lowercase "vertex" and has no "Path: [" around it.
    std::string plain;
    // From fmt_with_label, which replaces partition and type id by the label and keeps the
    // brackets of nested vectors. An inline blob shows its content here, with a byte that is not
    // valid UTF-8 replaced by U+FFFD: "a\xff" ends in \xef\xbf\xbd. A blob locator has no content
    // to show and keeps the placeholder.
    std::string labelled;
  };
  // Several cases sit on a boundary. The timestamp UINT64_MAX reads as -1 ms, one millisecond
  // before 1970. The date 32535216000000 is midnight of 3001-01-01, the first millisecond past the
  // range, and gives the error message as its text. Time and DateTime drop their milliseconds,
  // while Timestamp keeps them. A decimal's last member is its scale: "1205" with scale 2 is
  // 12.05, and "12" with scale -3 gains three zeros. A whole float prints as "1" alone but as
  // "1.0" inside an array. Properties of a path are joined first and then quoted as one string.
  const std::vector<Case> cases = {
      {Value(), "null", "null"},
      {Value::make<ValueKind::Byte>(255), "255", "255"},
      {Value::make<ValueKind::Boolean>(true), "true", "true"},
      {Value::make<ValueKind::Int64>(-5), "-5", "-5"},
      {int32(INT32_MIN), "-2147483648", "-2147483648"},
      {Value::make<ValueKind::UInt64>(UINT64_MAX), "18446744073709551615", "18446744073709551615"},
      {Value::make<ValueKind::UInt32>(7), "7", "7"},
      {Value::make<ValueKind::Float>(0.1f), "0.1", "0.1"},
      {Value::make<ValueKind::Float>(1.0f), "1", "1"},
      {Value::make<ValueKind::Double>(1e20), "100000000000000000000", "100000000000000000000"},
      {Value::make<ValueKind::Double>(std::nan("")), "NaN", "NaN"},
      {Value::make<ValueKind::Double>(-INFINITY), "-inf", "-inf"},
      {Value::make<ValueKind::String>("a \"b\""), "a \"b\"", "a \"b\""},
      {Value::make<ValueKind::Text>("\xe4\xb8\xad"), "\xe4\xb8\xad", "\xe4\xb8\xad"},
      {Value::make<ValueKind::Vector>({int32(1), int32(2)}), "1, 2", "[1, 2]"},
      {Value::make<ValueKind::Vector>(
           {Value::make<ValueKind::Vector>({int32(1), int32(2)}), int32(3)}),
       "1, 2, 3", "[[1, 2], 3]"},
      {Value::make<ValueKind::Vector>(std::vector<Value>{}), "", "[]"},
      {Value::make<ValueKind::VertexKey>(VertexKey{7, 8, 0, 3}),
       "id: 7, partition_id: 0, type_id: 3", "id: 7, label: person"},
      {Value::make<ValueKind::VertexKey>(VertexKey{Box<std::string>("v\"1"), 2, 5, 9}),
       "id: v\"1, partition_id: 5, type_id: 9", "id: v\"1, label: None"},
      {Value::make<ValueKind::Vertex>(Vertex{key(7, 3),
                                             {Value::make<ValueKind::Vector>({int32(1), int32(2)}),
                                              Value::make<ValueKind::Text>("x")}}),
       "vid: [id: 7, partition_id: 0, type_id: 3], properties: [1, 2, x]",
       "vid: [id: 7, label: person], properties: [1, 2, x]"},
      {Value::make<ValueKind::EdgeKey>(EdgeKey{key(1, 3), key(2, 3), 4, 1, -1}),
       "src: [id: 1, partition_id: 0, type_id: 3], dest: [id: 2, partition_id: 0, type_id: 3], "
       "type_id: 4, _rank: -1",
       "src: [id: 1, label: person], dest: [id: 2, label: person], label: knows, _rank: -1"},
      {Value::make<ValueKind::Edge>(Edge{EdgeKey{key(1, 3), key(2, 3), 5, 0, 0}, {}}),
       "eid: [src: [id: 1, partition_id: 0, type_id: 3], dest: [id: 2, partition_id: 0, type_id: "
       "3], type_id: 5, _rank: 0], properties: []",
       "eid: [src: [id: 1, label: person], dest: [id: 2, label: person], label: None, _rank: 0], "
       "properties: []"},
      {Value::make<ValueKind::Path>(one_step),
       "    vertex id: 1, partition_id: 0, type_id: 3\n"
       "->  Edge   src: [id: 1, partition_id: 0, type_id: 3], dest: [id: 2, partition_id: 0, "
       "type_id: 3], type_id: 4, _rank: 0\n"
       "->  Vertex id: 2, partition_id: 0, type_id: 3",
       "Path: [\n"
       "    Vertex id: 1, label: person\n"
       "->  Edge   src: [id: 1, label: person], dest: [id: 2, label: person], label: knows, _rank: "
       "0\n"
       "->  Vertex id: 2, label: person\n"
       "]"},
      {Value::make<ValueKind::PathWithProperty>(
           PathWithProperty{Path{key(1, 3), {}}, {Value::make<ValueKind::Text>("a\"b"), int32(1)}}),
       "PathWithProperty: [\npath: [\n    vertex id: 1, partition_id: 0, type_id: 3\n], \n"
       " properties: \"a\\\"b, 1\"\n]",
       "PathWithProperty: [\npath: [\nPath: [\n    Vertex id: 1, label: person\n]\n], \n"
       " properties: \"a\\\"b, 1\"\n]"},
      {Value::make<ValueKind::Uuid>(uuid), "00112233-4455-6677-8899-aabbccddeeff",
       "00112233-4455-6677-8899-aabbccddeeff"},
      {Value::make<ValueKind::Blob>(InlineBlobValue{"hi"}), "<inplace blob value>", "hi"},
      {Value::make<ValueKind::Blob>(InlineBlobValue{"a\xff"}), "<inplace blob value>",
       "a\xef\xbf\xbd"},
      {Value::make<ValueKind::Blob>(BlobLocator{1}), "<inplace blob value>",
       "<inplace blob value>"},
      {Value::make<ValueKind::Timestamp>(0), "1970-01-01 00:00:00.000", "1970-01-01 00:00:00.000"},
      {Value::make<ValueKind::Timestamp>(1700000000123), "2023-11-14 22:13:20.123",
       "2023-11-14 22:13:20.123"},
      {Value::make<ValueKind::Timestamp>(UINT64_MAX), "1969-12-31 23:59:59.999",
       "1969-12-31 23:59:59.999"},
      {Value::make<ValueKind::Date>(0), "1970-01-01", "1970-01-01"},
      {Value::make<ValueKind::Time>(86399999), "23:59:59", "23:59:59"},
      {Value::make<ValueKind::DateTime>(1700000000123), "2023-11-14 22:13:20",
       "2023-11-14 22:13:20"},
      {Value::make<ValueKind::Date>(32535216000000),
       "invalid timestamp '32535216000000', Timestamp only ranges from "
       "0000-01-01 00:00:00.000 to 3000-12-31 23:59:59.999",
       "invalid timestamp '32535216000000', Timestamp only ranges from "
       "0000-01-01 00:00:00.000 to 3000-12-31 23:59:59.999"},
      {Value::make<ValueKind::Json>(*JsonValue::parse(R"({"b": [1, "x"], "a": null})")),
       R"({"b":[1,"x"],"a":null})", R"({"b":[1,"x"],"a":null})"},
      {Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{1.0f, 2.5f}}), "[1.0, 2.5]",
       "[1.0, 2.5]"},
      {Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{}}), "[]", "[]"},
      {Value::make<ValueKind::ArrayInt32>(ArrayValue<std::int32_t>{{-1, 2}}), "[-1, 2]", "[-1, 2]"},
      {Value::make<ValueKind::ArrayInt64>(ArrayValue<std::int64_t>{{INT64_MAX}}),
       "[9223372036854775807]", "[9223372036854775807]"},
      {Value::make<ValueKind::ArrayString>(StringArrayValue{{"a", "b\"c"}}), R"(["a", "b\"c"])",
       R"(["a", "b\"c"])"},
      {Value::make<ValueKind::GraphSchema>(common::GraphMsg()), "null", "null"},
      {Value::make<ValueKind::VertexSchema>(common::VertexSchemaMsg()), "null", "null"},
      {Value::make<ValueKind::EdgeSchema>(common::EdgeSchemaMsg()), "null", "null"},
      {Value::make<ValueKind::IndexSchema>(common::IndexSchemaMsg()), "null", "null"},
      {Value::make<ValueKind::VertexTypePair>(common::VertexTypePairMsg()), "null", "null"},
      {Value::make<ValueKind::BigDecimal>(BigDecimalValue{true, "1205", 2}), "-12.05", "-12.05"},
      {Value::make<ValueKind::BigDecimal>(BigDecimalValue{false, "12", -3}), "12000", "12000"},
  };
  for (const auto& c : cases) {
    // The cases carry no name, so the debug string of the value identifies the one that failed.
    // EXPECT rather than ASSERT lets the remaining variants run after a mismatch.
    EXPECT_EQ(to_text(c.value), c.plain) << debug_string(c.value);
    EXPECT_EQ(fmt_with_label(c.value, kLabels), c.labelled) << debug_string(c.value);
  }
}

// Covers the list functions, which take the values directly instead of a Value of kind Vector, yet
// follow the same rules for separators and brackets.
TEST(ValueTextTest, ValueListsJoinPlainOrBracketLabelled) {
  const std::vector<Value> values = {Value::make<ValueKind::VertexKey>(key(7, 3)),
                                     Value::make<ValueKind::Vector>({int32(1)}), Value()};
  // The key's own commas look the same as those between elements, so this text does not show where
  // one value ends and the next begins.
  EXPECT_EQ(fmt_value_vec(values), "id: 7, partition_id: 0, type_id: 3, 1, null");
  // The outer brackets belong to the list and the inner pair to the nested vector.
  EXPECT_EQ(fmt_value_vec_with_label(values, kLabels), "[id: 7, label: person, [1], null]");
  EXPECT_EQ(fmt_value_vec(std::vector<Value>{}), "");
  EXPECT_EQ(fmt_value_vec_with_label({}, kLabels), "[]");
  // An empty label map is treated like a map that lacks the id: the label reads None, and the type
  // id is not used in its place.
  EXPECT_EQ(fmt_with_label(Value::make<ValueKind::VertexKey>(key(7, 3)), {}), "id: 7, label: None");
}

// Renders data sets of the value model, whose vertices and edges carry only type ids, so the label
// map has to be passed along with the data.
TEST(DataSetPrintTest, TablesUseLabelledCells) {
  struct Case {
    const char* name;
    DataSet data;
    // When false, the header line and the "=" rule under it both disappear, and the table opens
    // directly with a "-" rule.
    bool print_header;
    std::string table;
  };
  // A column is as wide as its widest line plus a space on each side. The edge lines of the path
  // are 92 characters long, hence the 94 dashes above them. That path takes seven lines: the
  // opening, three vertices, two edges and the closing bracket. The neighbouring cell fills just
  // the first and is padded with blanks on the other six. A row with more values than there are
  // headers adds columns with a blank header. With no columns at all, the rules shrink to "++" and
  // the header line to "||".
  const std::vector<Case> cases = {
      {"no columns, no rows", DataSet{}, true, "++\n||\n++\n++\n"},
      {"header only", DataSet{{"id", "name"}, {}}, true,
       "+----+------+\n| id | name |\n+====+======+\n+----+------+\n"},
      {"a third value widens the table",
       DataSet{{"a", "b"}, {Row{{int32(1), int32(2), Value::make<ValueKind::Text>("x")}, 0}}}, true,
       "+---+---+---+\n| a | b |   |\n+===+===+===+\n| 1 | 2 | x |\n+---+---+---+\n"},
      {"without header, vectors bracketed and a vertex labelled",
       DataSet{{"v"},
               {Row{{Value::make<ValueKind::Vector>({int32(1), int32(2)})}, 0},
                Row{{Value::make<ValueKind::Vertex>(Vertex{key(7, 3), {}})}, 0}}},
       false,
       "+---------------------------------------------+\n"
       "| [1, 2]                                      |\n"
       "+---------------------------------------------+\n"
       "| vid: [id: 7, label: person], properties: [] |\n"
       "+---------------------------------------------+\n"},
      {"a two-step path spans seven lines",
       DataSet{{"p", "n"}, {Row{{Value::make<ValueKind::Path>(two_step_path()), int32(1)}, 0}}},
       true,
       "+------------------------------------------------------------------------------------------"
       "----+---+\n"
       "| p                                                                                        "
       "    | n |\n"
       "+=========================================================================================="
       "====+===+\n"
       "| Path: [                                                                                  "
       "    | 1 |\n"
       "|     Vertex id: 1, label: person                                                          "
       "    |   |\n"
       "| ->  Edge   src: [id: 1, label: person], dest: [id: 2, label: person], label: knows, "
       "_rank: 0 |   |\n"
       "| ->  Vertex id: 2, label: person                                                          "
       "    |   |\n"
       "| ->  Edge   src: [id: 2, label: person], dest: [id: 3, label: person], label: knows, "
       "_rank: 1 |   |\n"
       "| ->  Vertex id: 3, label: person                                                          "
       "    |   |\n"
       "| ]                                                                                        "
       "    |   |\n"
       "+------------------------------------------------------------------------------------------"
       "----+---+\n"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that each comparison starts from an empty string and sees the
    // output of its own case alone.
    std::string table;
    render_table(c.data, c.print_header, kLabels, table);
    // Compares the whole table, so padding, rules and the final line break count as much as the
    // cell texts.
    EXPECT_EQ(table, c.table) << c.name;
  }
}

}  // namespace
}  // namespace zembrova::output
