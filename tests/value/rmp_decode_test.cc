// Decoding of MessagePack result payloads: accepted spellings and every rejection.

#include <gtest/gtest.h>

#include "common.pb.h"
#include "value/data_set.h"
#include "value/decimal.h"
#include "value/json_value.h"
#include "value/rmp_bytes.h"

namespace zembrova::value {
namespace {

using testing::arr;
using testing::be;
using testing::bin;
using testing::hex;
using testing::map;
using testing::str;

// A DataSet with no columns and one row holding the encoded values, count 0.
std::string one_row(std::initializer_list<std::string> values) {
  // 92 opens the DataSet, 90 is its empty column list, 91 announces one row, and the second 92
  // opens that Row as data followed by count. With fewer than 16 values the data header is the
  // single byte 4, so the first value starts at byte 5. Error positions expected in the tests
  // below depend on this layout.
  std::string out = hex("92 90 91 92") + arr(values.size());
  for (const auto& v : values) out += v;
  // The count comes after the data because the array form of Row is positional. Appended values
  // must therefore be complete encodings, or this 00 would be read as part of the last one.
  return out + hex("00");
}

// {index: payload}
std::string var(int index, const std::string& payload) {
  // The index goes out as a raw byte, which MessagePack reads as that same integer for 0 to 127.
  // When the entry is the first value of one_row, its map header is at byte 5, the index at byte 6
  // and the payload at byte 7.
  return map(1) + std::string(1, static_cast<char>(index)) + payload;
}

// Decodes bytes that are expected to hold exactly one row and hands back its values, dropping the
// count. Failure is reported with EXPECT because a function that returns a value cannot use
// ASSERT. The caller gets an empty vector instead, so it must check the size before indexing.
std::vector<Value> decode_row(const std::string& bytes) {
  auto decoded = DataSet::new_from_rmp_msg(bytes);
  EXPECT_TRUE(decoded.has_value()) << (decoded ? "" : decoded.error().carried());
  // Zero rows or several rows also give an empty result, without a message from here. The size
  // check in the calling test is what reports that case.
  if (!decoded || decoded->rows.size() != 1) return {};
  return decoded->rows[0].data;
}

// The id length is fixed at 8 to match the 08 that key_bytes writes. Change both together, or the
// graph cases stop comparing equal.
VertexKey key(std::int64_t id, std::uint16_t partition, std::uint32_t type) {
  return VertexKey{id, 8, partition, type};
}

// VertexKey [{0: id}, 8, partition, type] in array form.
std::string key_bytes(int id, int partition, int type) {
  // The id is itself a union, so it is written as a one-entry map {0: id}, while the other three
  // elements are plain integers. All arguments are written as single bytes and must stay within 0
  // to 127 to read back unchanged.
  return arr(4) + var(0, std::string(1, static_cast<char>(id))) + hex("08") +
         std::string(1, static_cast<char>(partition)) + std::string(1, static_cast<char>(type));
}

// One expected value, the default DataSet, is checked against array form, map form with names, map
// form with field numbers, and names sent as bin. The last case shows that decoding stops after
// the first complete value: the c1 behind it would be refused if it were read.
TEST(RmpDecodeTest, EmptyDataSetInEverySpelling) {
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"array", hex("92 90 90")},
      {"named map", map(2) + str("column_names") + hex("90") + str("rows") + hex("90")},
      {"numbered map", map(2) + hex("00 90 01 90")},
      {"names as bin, in any order",
       map(2) + bin("rows") + hex("90") + bin("column_names") + hex("90")},
      {"trailing bytes ignored", hex("92 90 90 c1 ff 00")},
  };
  for (const auto& [name, bytes] : cases) {
    auto decoded = DataSet::new_from_rmp_msg(bytes);
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful result. ASSERT also ends the whole test, so the cases after a failing one do
    // not run.
    ASSERT_TRUE(decoded.has_value()) << name << ": " << decoded.error().carried();
    EXPECT_EQ(*decoded, DataSet{}) << name;
  }
}

// Mixes both ways of naming a variant in one row: the first value is keyed by the name Int64, the
// second by the index 9. The final 02 is the row's count.
TEST(RmpDecodeTest, RowsWithNamedAndNumberedVariants) {
  // {"column_names": ["a", "b"], "rows": [[[{"Int64": 5}, {9: "a"}], 2]]}
  const std::string bytes = map(2) + str("column_names") + arr(2) + str("a") + str("b") +
                            str("rows") + arr(1) + arr(2) + arr(2) + map(1) + str("Int64") +
                            hex("05") + var(9, str("a")) + hex("02");
  auto decoded = DataSet::new_from_rmp_msg(bytes);
  ASSERT_TRUE(decoded.has_value()) << decoded.error().carried();
  DataSet expected{
      {"a", "b"},
      {Row{{Value::make<ValueKind::Int64>(5), Value::make<ValueKind::String>("a")}, 2}}};
  EXPECT_EQ(*decoded, expected);
}

// A batch decoded on the row storage of the one before gives what it gives alone, whatever the
// rows before held; recycling leaves the one before empty.
TEST(RmpDecodeTest, ReusingTheRowsOfTheBatchBefore) {
  // Rows [data, count]; values {index: payload} (3: Int64, 9: String).
  const std::string wide = hex("92 91") + str("a") + arr(2) + arr(2) + arr(3) +
                           var(9, str("a long text, not kept inline")) + var(3, hex("01")) +
                           var(3, hex("02")) + hex("07") + arr(2) + arr(1) + var(3, hex("03")) +
                           hex("00");
  // Here count arrives before data, the reverse of the array form. Pairing this batch with the
  // others checks that recycled storage does not depend on the order in which a row's fields are
  // read.
  const std::string row_in_map_form = hex("92 90 91") + map(2) + str("count") + hex("04") +
                                      str("data") + arr(1) + var(3, hex("05"));
  // Texts read over texts of the other variant, over shorter and longer ones, and over None.
  const std::string texts = one_row({var(9, str("a text too long to be kept inline")),
                                     var(17, str("t")), var(0, hex("c0"))});
  // Position by position against texts, this puts a short text of index 17 over a long one of
  // index 9, an empty text over "t", and a long text over None. The loops below also run the pair
  // the other way round.
  const std::string other_texts =
      one_row({var(17, str("u")), var(9, str("")), var(17, str("another text, not inline"))});
  // Seven batches give 49 ordered pairs, including each batch after itself. They differ in row
  // count, values per row, kinds and text lengths, so leftovers from an earlier row would show up
  // as a difference.
  const std::string batches[] = {hex("92 90 90"),
                                 one_row({var(3, hex("05")), var(9, str("x"))}),
                                 wide,
                                 row_in_map_form,
                                 one_row({}),
                                 texts,
                                 other_texts};
  for (const std::string& before : batches) {
    for (const std::string& bytes : batches) {
      // The earlier batch is decoded again for each pair because recycling empties it, and the
      // spare rows are likewise created anew. Nothing carries over from one pair to the next.
      auto previous = DataSet::new_from_rmp_msg(before);
      ASSERT_TRUE(previous.has_value());
      SpareRows spare_rows;
      previous->recycle_rows(spare_rows);
      EXPECT_EQ(*previous, DataSet{});
      // Decoding the same bytes without spare rows gives the reference result, so this test needs
      // no hand-written expected values.
      auto alone = DataSet::new_from_rmp_msg(bytes);
      auto reusing = DataSet::new_from_rmp_msg(bytes, spare_rows);
      ASSERT_TRUE(alone.has_value() && reusing.has_value())
          << (alone ? "" : alone.error().carried());
      EXPECT_EQ(*reusing, *alone);
      // The spare rows must be used up or dropped by the decode, even when the new batch has no
      // rows at all, as with 92 90 90 after the two-row batch.
      EXPECT_TRUE(spare_rows.empty());
    }
  }
  auto previous = DataSet::new_from_rmp_msg(wide);
  ASSERT_TRUE(previous.has_value());
  SpareRows spare_rows;
  previous->recycle_rows(spare_rows);
  // The input announces one row, but that row starts with c1, so decoding fails after it has
  // reached the rows with spare storage at hand. The error must read the same as the one given
  // without spare rows.
  auto refused = DataSet::new_from_rmp_msg(hex("92 90 91 c1"), spare_rows);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().carried(),
            DataSet::new_from_rmp_msg(hex("92 90 91 c1")).error().carried());
}

// Each case puts a single encoded value in a row and compares the decoded kind and content. The
// extremes of the integer kinds are included because range checks tend to go wrong there.
TEST(RmpDecodeTest, Scalars) {
  struct Case {
    const char* name;
    std::string bytes;
    Value expected;
  };
  // The width on the wire need not match the variant; the value has to fit. For example cd 00 ff
  // is a uint16 holding 255, which fits a Byte, and cf 00 00 00 00 7f ff ff ff is a uint64 holding
  // INT32_MAX, which fits an Int32. Float and Double also take integers and the other float width:
  // 3 becomes 3.0 and d1 ff 00, an int16, becomes -256.0.
  const std::vector<Case> cases = {
      {"bare 0 is None", hex("00"), Value()},
      {"bare name None", str("None"), Value()},
      {"None with a nil payload", var(0, hex("c0")), Value()},
      {"Byte from uint16", var(1, hex("cd 00 ff")), Value::make<ValueKind::Byte>(255)},
      {"Boolean", var(2, hex("c3")), Value::make<ValueKind::Boolean>(true)},
      {"Int64 from negative fixint", var(3, hex("ff")), Value::make<ValueKind::Int64>(-1)},
      {"Int64 minimum", var(3, hex("d3 80 00 00 00 00 00 00 00")),
       Value::make<ValueKind::Int64>(INT64_MIN)},
      {"Int32 minimum", var(4, hex("d2 80 00 00 00")), Value::make<ValueKind::Int32>(INT32_MIN)},
      {"Int32 from uint64 in range", var(4, hex("cf 00 00 00 00 7f ff ff ff")),
       Value::make<ValueKind::Int32>(INT32_MAX)},
      {"UInt64 maximum", var(5, hex("cf ff ff ff ff ff ff ff ff")),
       Value::make<ValueKind::UInt64>(UINT64_MAX)},
      {"UInt32 from int8", var(6, hex("d0 07")), Value::make<ValueKind::UInt32>(7)},
      {"Float from integer 3", var(7, hex("03")), Value::make<ValueKind::Float>(3.0f)},
      {"Float from float64", var(7, hex("cb 3f f8 00 00 00 00 00 00")),
       Value::make<ValueKind::Float>(1.5f)},
      {"Double from float32", var(8, hex("ca 3f c0 00 00")), Value::make<ValueKind::Double>(1.5)},
      {"Double from negative integer", var(8, hex("d1 ff 00")),
       Value::make<ValueKind::Double>(-256.0)},
      {"String from bin", var(9, bin("abc")), Value::make<ValueKind::String>("abc")},
      {"Text by name", map(1) + str("Text") + str("h\xc3\xa9"),
       Value::make<ValueKind::Text>("h\xc3\xa9")},
      {"Timestamp from uint64", var(20, hex("cf 00 00 01 8b cf e5 68 7b")),
       Value::make<ValueKind::Timestamp>(1700000000123)},
      {"Date", var(21, hex("00")), Value::make<ValueKind::Date>(0)},
  };
  for (const auto& c : cases) {
    const auto row = decode_row(one_row({c.bytes}));
    // decode_row returns an empty vector on failure, so this has to stop the test before row[0] is
    // read.
    ASSERT_EQ(row.size(), 1u) << c.name;
    EXPECT_EQ(row[0], c.expected) << c.name << ": got " << debug_string(row[0]);
  }
}

// Graph records nest keys inside edges and edges inside paths, so the byte strings are built up
// the same way: two keys make an edge key, and an edge key with its destination key makes one step
// of a path.
TEST(RmpDecodeTest, GraphElementsInArrayAndMapForm) {
  const Value vertex_key = Value::make<ValueKind::VertexKey>(key(1, 0, 3));
  const std::string key1 = key_bytes(1, 0, 3);
  const std::string key2 = key_bytes(2, 0, 3);
  // EdgeKey [key1, key2, 4, -1, 9]
  const std::string edge_key = arr(5) + key1 + key2 + hex("04 ff 09");
  const EdgeKey expected_edge_key{key(1, 0, 3), key(2, 0, 3), 4, -1, 9};
  const Path expected_path{key(1, 0, 3), {SubPath{expected_edge_key, key(2, 0, 3)}}};
  // A path is the source key followed by a list of steps, and each step is an edge key with the
  // key it leads to. Here that is key1, then a list of one step ending at key2, matching
  // expected_path above.
  const std::string path = arr(2) + key1 + arr(1) + arr(2) + edge_key + key2;

  struct Case {
    const char* name;
    std::string bytes;
    Value expected;
  };
  // Map entries may come in any order. In the case by position, 03 03 02 00 01 08 sets type 3,
  // partition 0 and id length 8 before the id under key 0. The unknown key "x" holds a nested
  // array, so skipping it has to pass over the whole value and not just one byte. A bare 00 inside
  // a list is None.
  const std::vector<Case> cases = {
      {"VertexKey array", var(11, key1), vertex_key},
      {"VertexKey map by name with an extra key",
       var(11, map(5) + str("type_id") + hex("03") + str("x") + arr(2) + hex("c0 90") + str("id") +
                   var(0, hex("01")) + str("partition_id") + hex("00") + str("id_length") +
                   hex("08")),
       vertex_key},
      {"VertexKey map by position",
       var(11, map(4) + hex("03 03 02 00 01 08 00") + var(0, hex("01"))), vertex_key},
      {"FixedStringId by name",
       var(11, arr(4) + map(1) + str("FixedStringId") + str("v1") + hex("00 00 00")),
       Value::make<ValueKind::VertexKey>(VertexKey{Box<std::string>("v1"), 0, 0, 0})},
      {"Vertex", var(12, arr(2) + key1 + arr(1) + var(4, hex("07"))),
       Value::make<ValueKind::Vertex>(Vertex{key(1, 0, 3), {Value::make<ValueKind::Int32>(7)}})},
      {"EdgeKey", var(13, edge_key), Value::make<ValueKind::EdgeKey>(expected_edge_key)},
      {"Edge", var(14, map(2) + str("properties") + hex("90") + str("edge_id") + edge_key),
       Value::make<ValueKind::Edge>(Edge{expected_edge_key, {}})},
      {"Path", var(15, path), Value::make<ValueKind::Path>(expected_path)},
      {"PathWithProperty", var(16, arr(2) + path + arr(1) + hex("00")),
       Value::make<ValueKind::PathWithProperty>(PathWithProperty{expected_path, {Value()}})},
      {"nested Vector", var(10, arr(2) + var(10, arr(0)) + hex("00")),
       Value::make<ValueKind::Vector>(
           {Value::make<ValueKind::Vector>(std::vector<Value>{}), Value()})},
  };
  for (const auto& c : cases) {
    const auto row = decode_row(one_row({c.bytes}));
    ASSERT_EQ(row.size(), 1u) << c.name;
    EXPECT_EQ(row[0], c.expected) << c.name << ": got " << debug_string(row[0]);
  }
}

TEST(RmpDecodeTest, ExtendedTypes) {
  const std::string uuid_bytes = hex("00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f");
  UuidValue uuid;
  // Bytes 0 to 15 in order make a swapped or shifted byte visible in the comparison.
  for (int i = 0; i < 16; ++i) uuid.bytes[i] = static_cast<std::uint8_t>(i);
  UuidValue not_utf8;
  // Sixteen 0xff bytes are not valid UTF-8, yet sent as a str they are accepted as a Uuid. A
  // 16-byte str that is valid UTF-8 is refused, which the Rejections test covers.
  not_utf8.bytes.fill(0xff);
  // The parse result is dereferenced without a check, so pass only text that
  // BigDecimalValue::parse accepts.
  auto decimal = [](const char* text) { return *BigDecimalValue::parse(text); };

  struct Case {
    const char* name;
    std::string bytes;
    Value expected;
  };
  // Array values may be a record of one field, by position or under the name vals, or the bare
  // list of elements. The float32 ca 3d cc cc cd is the one nearest to 0.1; widened to a double it
  // would print as 0.10000000149011612, so the decimal must be built from the float32's own
  // shortest digits. The integer d0 85 is an int8: 133 - 256 = -123.
  const std::vector<Case> cases = {
      {"Uuid from bin", var(18, bin(uuid_bytes)), Value::make<ValueKind::Uuid>(uuid)},
      {"Uuid from a str that is not UTF-8", var(18, str(std::string(16, '\xff'))),
       Value::make<ValueKind::Uuid>(not_utf8)},
      {"Inline blob", var(19, var(0, arr(2) + hex("01 cc ff"))),
       Value::make<ValueKind::Blob>(InlineBlobValue{"\x01\xff"})},
      {"Locator blob", var(19, map(1) + str("Locator") + arr(1) + hex("2a")),
       Value::make<ValueKind::Blob>(BlobLocator{42})},
      {"ArrayF32 record of one array", var(25, arr(1) + arr(2) + hex("01 ca 40 20 00 00")),
       Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{1.0f, 2.5f}})},
      {"ArrayInt32 by field name", var(26, map(1) + str("vals") + arr(2) + hex("ff 02")),
       Value::make<ValueKind::ArrayInt32>(ArrayValue<std::int32_t>{{-1, 2}})},
      {"ArrayInt64", var(27, arr(1) + arr(1) + hex("d3 80 00 00 00 00 00 00 00")),
       Value::make<ValueKind::ArrayInt64>(ArrayValue<std::int64_t>{{INT64_MIN}})},
      {"ArrayString bare", var(28, arr(2) + str("a") + bin("b")),
       Value::make<ValueKind::ArrayString>(StringArrayValue{{"a", "b"}})},
      {"BigDecimal from text", var(34, str("-12.05")),
       Value::make<ValueKind::BigDecimal>(decimal("-12.05"))},
      {"BigDecimal from integer", var(34, hex("d0 85")),
       Value::make<ValueKind::BigDecimal>(decimal("-123"))},
      {"BigDecimal from uint64", var(34, hex("cf ff ff ff ff ff ff ff ff")),
       Value::make<ValueKind::BigDecimal>(decimal("18446744073709551615"))},
      {"BigDecimal from float32 keeps its shortest digits", var(34, hex("ca 3d cc cc cd")),
       Value::make<ValueKind::BigDecimal>(decimal("0.1"))},
      {"BigDecimal from float64", var(34, hex("cb 3f f8 00 00 00 00 00 00")),
       Value::make<ValueKind::BigDecimal>(decimal("1.5"))},
  };
  for (const auto& c : cases) {
    const auto row = decode_row(one_row({c.bytes}));
    ASSERT_EQ(row.size(), 1u) << c.name;
    EXPECT_EQ(row[0], c.expected) << c.name << ": got " << debug_string(row[0]);
  }
}

TEST(RmpDecodeTest, JsonKeepsMemberOrderAndNumberKinds) {
  const auto row =
      decode_row(one_row({var(24, str(R"({"b":1,"a":[-2,1.5,18446744073709551615]})"))}));
  ASSERT_EQ(row.size(), 1u);
  ASSERT_EQ(row[0].kind(), ValueKind::Json);
  // This is a reference into row, so row has to outlive it.
  const auto& doc = row[0].get<ValueKind::Json>().document;
  // The text lists b before a. An object type that sorts its keys would yield "a" first, so this
  // check pins the order of the input.
  EXPECT_EQ(doc.begin().key(), "b");
  EXPECT_TRUE(doc["b"].is_number_unsigned());
  EXPECT_TRUE(doc["a"][0].is_number_integer());
  EXPECT_TRUE(doc["a"][1].is_number_float());
  // A double cannot hold 2^64 - 1 exactly, so equality here shows that the number was kept as an
  // unsigned integer.
  EXPECT_EQ(doc["a"][2].get<std::uint64_t>(), UINT64_MAX);
}

// Schema values decode into protobuf messages. The three payloads together cover array and map
// forms, nested messages, a oneof, and optional fields that are nil or left out of a map.
TEST(RmpDecodeTest, SchemaMessagesFromDescriptors) {
  // GraphMsg in array form: graph_id 3, graph_name "g", partition and replica 1.
  const std::string graph = arr(10) + hex("03") + str("g") + str("") + str("") + str("") +
                            hex("00 01 01") + str("") + hex("00");
  // PropertyMsg in map form with default_value {"object": {"ValueVid": VidMsg}}, where the VidMsg
  // map has no id_int.
  const std::string vid = map(2) + str("id_str") + arr(1) + hex("61") + str("label") + str("p");
  // Thirteen entries mix field numbers and names: 1 and 6 are given as property_name and
  // default_value, the rest as numbers. The only true flag is 05 c3, which is what primary_key()
  // reads below. The last entry, 0c c0, is a nil that must leave v_index_type unset.
  const std::string property_with_vid =
      map(13) + hex("00 01") + str("property_name") + str("name") + hex("02") + str("string") +
      hex("03 00 04 c2 05 c3") + str("default_value") + map(1) + str("object") + map(1) +
      str("ValueVid") + vid + hex("07 00 08 00 09") + str("") + hex("0a c2 0b c2 0c c0");
  // PropertyMsg in array form whose default_value is present with no variant.
  const std::string property_no_variant = arr(13) + hex("02") + str("p2") + str("int") +
                                          hex("00 c2 c2") + arr(1) + hex("c0") + hex("00 00") +
                                          str("") + hex("c2 c2") + str("");
  // VertexSchemaMsg with both properties and an absent partition schema.
  const std::string vertex_schema = arr(13) + hex("01 02") + str("person") + hex("00 00") +
                                    str("") + str("int") + hex("08") + arr(2) + property_with_vid +
                                    property_no_variant + hex("c0 c3") + str("") + hex("90");
  // VertexTypePairMsg by position, from_name missing and to_name given.
  const std::string pair = map(4) + hex("00 01 01 02 02") + str("ok") + hex("04") + str("b");

  // All three messages travel in one row, so a payload that consumed too few or too many bytes
  // would also spoil the values behind it.
  const auto row = decode_row(one_row({var(29, graph), var(30, vertex_schema), var(33, pair)}));
  ASSERT_EQ(row.size(), 3u);
  ASSERT_EQ(row[0].kind(), ValueKind::GraphSchema);
  const auto& g = row[0].get<ValueKind::GraphSchema>();
  EXPECT_EQ(g.graph_id(), 3u);
  EXPECT_EQ(g.graph_name(), "g");
  EXPECT_EQ(g.replica_number(), 1u);

  ASSERT_EQ(row[1].kind(), ValueKind::VertexSchema);
  const auto& vs = row[1].get<ValueKind::VertexSchema>();
  EXPECT_EQ(vs.vertex_type_name(), "person");
  EXPECT_EQ(vs.key_length(), 8u);
  // The tenth element of the schema is nil, which leaves the message field absent instead of
  // present and empty.
  EXPECT_FALSE(vs.has_partition_schema());
  EXPECT_TRUE(vs.rankable());
  ASSERT_EQ(vs.properties_size(), 2);
  const auto& p0 = vs.properties(0);
  EXPECT_EQ(p0.property_name(), "name");
  EXPECT_TRUE(p0.primary_key());
  EXPECT_FALSE(p0.has_v_index_type());
  ASSERT_TRUE(p0.default_value().has_valuevid());
  // The bytes field was sent as an array holding the integer 0x61, which is the letter a. The same
  // kind of field sent as bin is refused in the Rejections test.
  EXPECT_EQ(p0.default_value().valuevid().id_str(), "a");
  // The VidMsg map has no id_int entry at all. For an optional field, a missing entry and a nil
  // both end up as unset.
  EXPECT_FALSE(p0.default_value().valuevid().has_id_int());
  EXPECT_EQ(p0.default_value().valuevid().label(), "p");
  const auto& p1 = vs.properties(1);
  // The default value was sent as a one-element array holding nil: the message itself is present,
  // but its oneof selects nothing. A decoder that took the inner nil for an absent message would
  // fail here.
  EXPECT_TRUE(p1.has_default_value());
  EXPECT_EQ(p1.default_value().object_case(), common::ValueMsg::OBJECT_NOT_SET);
  // The last element is an empty text, not nil, so the field counts as set. This is the
  // counterpart of the nil in the first property.
  EXPECT_TRUE(p1.has_v_index_type());

  ASSERT_EQ(row[2].kind(), ValueKind::VertexTypePair);
  const auto& vp = row[2].get<ValueKind::VertexTypePair>();
  EXPECT_EQ(vp.status(), "ok");
  // The map gives keys 0, 1, 2 and 4, so key 3, from_name, is missing while to_name is present.
  EXPECT_FALSE(vp.has_from_name());
  EXPECT_EQ(vp.to_name(), "b");
}

TEST(RmpDecodeTest, Rejections) {
  struct Case {
    const char* name;
    std::string bytes;
    // A fragment that must occur somewhere in the message. Some cases include the byte position
    // and others leave it out, so those do not depend on the exact offset.
    const char* condition;
  };
  const std::string key1 = key_bytes(1, 0, 3);
  // Positions point at the start of the value or key at fault. In 83 00 90 01 90 00 90 the second
  // key 00 is at byte 5; the Int32 payload in one_row starts at byte 7; and the truncated str 92
  // 91 a5 61 62 is reported at byte 2, where its header is, not at byte 5, where the input ends.
  const std::vector<Case> cases = {
      {"empty input", "",
       "expected an array or a map for DataSet, found the end of the input at byte 0"},
      {"DataSet of three elements", hex("93 90 90 90"),
       "DataSet in array form needs 2 elements, found 3 at byte 0"},
      {"DataSet of one element", hex("91 90"), "DataSet in array form needs 2 elements, found 1"},
      {"DataSet map without rows", map(1) + str("column_names") + hex("90"),
       "missing field rows in DataSet at byte 0"},
      {"DataSet field twice", map(3) + hex("00 90 01 90 00 90"),
       "field column_names given twice in DataSet at byte 5"},
      {"column name not a text", hex("92 91 01 90"),
       "expected a text for DataSet.column_names, found an integer at byte 2"},
      {"bare 3", one_row({hex("03")}),
       "variant Int64 of Value needs a payload, found a bare identifier"},
      {"bare name Int64", one_row({str("Int64")}), "variant Int64 of Value needs a payload"},
      {"variant index 35", one_row({var(35, hex("c0"))}), "unknown variant index 35 for Value"},
      {"negative variant index", one_row({map(1) + hex("ff c0")}),
       "unknown variant index -1 for Value"},
      {"unknown variant name", one_row({map(1) + str("Int128") + hex("00")}),
       "unknown variant name \"Int128\" for Value"},
      {"float as identifier", one_row({hex("ca 00 00 00 00")}),
       "expected a variant index or name for Value, found a float"},
      {"nil as identifier", one_row({hex("c0")}),
       "expected a variant index or name for Value, found nil"},
      {"union map with two entries", one_row({map(2) + hex("03 01 03 02")}),
       "Value as a map needs exactly one entry, found 2"},
      {"union map with no entry", one_row({map(0)}),
       "Value as a map needs exactly one entry, found 0"},
      {"None with a payload", one_row({var(0, hex("01"))}),
       "expected nil for None, found an integer"},
      {"negative Timestamp", one_row({var(20, hex("ff"))}),
       "integer -1 out of range for Timestamp"},
      {"Int32 of 2^31", one_row({var(4, hex("ce 80 00 00 00"))}),
       "integer 2147483648 out of range for Int32 at byte 7"},
      {"Byte of 256", one_row({var(1, hex("cd 01 00"))}), "integer 256 out of range for Byte"},
      {"UInt64 negative", one_row({var(5, hex("d0 fe"))}), "integer -2 out of range for UInt64"},
      {"Int64 from a float", one_row({var(3, hex("ca 3f 80 00 00"))}),
       "expected an integer for Int64, found a float"},
      {"Float from a str", one_row({var(7, str("1"))}), "expected a number for Float, found str"},
      {"Boolean from an integer", one_row({var(2, hex("01"))}),
       "expected a flag for Boolean, found an integer"},
      {"text not UTF-8", one_row({var(9, str("\xc3\x28"))}), "text for String is not valid UTF-8"},
      {"byte list as bin", one_row({var(19, var(0, bin("ab")))}),
       "expected an array of bytes for InlineBlobValue, found bin"},
      {"byte above 255", one_row({var(19, var(0, arr(1) + hex("cd 01 00")))}),
       "integer 256 out of range for InlineBlobValue"},
      {"bare blob variant", one_row({var(19, hex("01"))}),
       "variant Locator of BlobValue needs a payload"},
      {"Uuid of 15 bytes", one_row({var(18, bin(std::string(15, 'a')))}),
       "expected a 16-byte bin for Uuid, found 15 bytes"},
      {"Uuid as a UTF-8 str", one_row({var(18, str(std::string(16, 'a')))}),
       "expected a 16-byte bin for Uuid, found str"},
      {"Json that does not parse", one_row({var(24, str("{\"a\":"))}), "invalid JSON text: "},
      {"decimal text that does not parse", one_row({var(34, str("1.2.3"))}),
       "invalid decimal \"1.2.3\": unexpected character"},
      {"decimal exponent beyond a million digits", one_row({var(34, str("1e999999999999"))}),
       "invalid decimal \"1e999999999999\": its plain notation would exceed 1000000 characters"},
      {"decimal NaN", one_row({var(34, hex("cb 7f f8 00 00 00 00 00 00"))}),
       "a decimal cannot be NaN or infinite"},
      {"decimal from nil", one_row({var(34, hex("c0"))}),
       "expected an integer, a float or a text for BigDecimal, found nil"},
      {"VertexKey map without type_id",
       one_row({var(11, map(3) + str("id") + var(0, hex("01")) + str("id_length") + hex("00") +
                            str("partition_id") + hex("00"))}),
       "missing field type_id in VertexKey"},
      {"VertexKey of five elements",
       one_row({var(11, arr(5) + var(0, hex("01")) + hex("00 00 00 00"))}),
       "VertexKey in array form needs 4 elements, found 5"},
      {"Id as bare IntId", one_row({var(11, arr(4) + hex("00 00 00 00"))}),
       "variant IntId of Id needs a payload"},
      {"partition_id of 65536",
       one_row({var(11, arr(4) + var(0, hex("01")) + hex("00 ce 00 01 00 00 00"))}),
       "integer 65536 out of range for VertexKey.partition_id"},
      {"direction of 128", one_row({var(13, arr(5) + key1 + key1 + hex("00 cc 80 00"))}),
       "integer 128 out of range for EdgeKey.direction"},
      {"record as a str", one_row({var(12, str("v"))}),
       "expected an array or a map for Vertex, found str"},
      {"ext as a value", one_row({hex("d4 01 00")}),
       "expected a variant index or name for Value, found an ext value"},
      {"ext in a skipped entry", map(3) + hex("00 90 01 90") + str("x") + hex("d4 01 00"),
       "ext values are not supported"},
      {"0xc1 in a skipped entry", map(3) + str("x") + hex("c1 00 90 01 90"),
       "the reserved byte 0xc1 is not a value"},
      {"0xc1 as a row", hex("92 90 91 c1"),
       "expected an array or a map for Row, found the reserved byte 0xc1"},
      {"truncated str", hex("92 91 a5 61 62"), "unexpected end of input at byte 2"},
      {"truncated int", one_row({var(3, hex("cf 00 00"))}), "unexpected end of input"},
      {"array length beyond the input", hex("92 dd ff ff ff ff"), "found the end of the input"},
      {"Row count out of range", hex("92 90 91 92 90 ce 80 00 00 00"),
       "integer 2147483648 out of range for Row.count"},
      {"schema scalar given nil", one_row({var(29, arr(10) + hex("c0"))}),
       "expected an integer for common.GraphMsg.graph_id, found nil"},
      {"schema bytes field as bin",
       one_row({var(30, arr(13) + hex("00 00") + str("") + hex("00 00") + str("") + str("") +
                            hex("00") + arr(1) + arr(13) + hex("00") + str("") + str("") +
                            hex("00 c2 c2") + arr(1) + var(1, bin("a")))}),
       "expected an array of bytes for common.ValueMsg.ValueStr, found bin"},
      {"schema string not UTF-8",
       one_row({var(33, arr(5) + hex("00 00") + str("\xff") + hex("c0 c0"))}),
       "text for common.VertexTypePairMsg.status is not valid UTF-8"},
      {"IndexSchema map without fields", one_row({var(32, map(0))}),
       "missing field index_id in IndexSchemaMsg"},
      {"ValueMsg object bare",
       one_row({var(30, arr(13) + hex("00 00") + str("") + hex("00 00") + str("") + str("") +
                            hex("00") + arr(1) + arr(13) + hex("00") + str("") + str("") +
                            hex("00 c2 c2") + arr(1) + hex("04"))}),
       "variant ValueI32 of common.ValueMsg.object needs a payload"},
  };
  for (const auto& c : cases) {
    auto decoded = DataSet::new_from_rmp_msg(c.bytes);
    ASSERT_FALSE(decoded.has_value()) << c.name;
    // Whatever the cause, the caller sees the single kind DecodeFail; the details are in the text
    // alone.
    EXPECT_EQ(decoded.error().kind(), ErrorKind::DecodeFail) << c.name;
    const std::string& message = decoded.error().carried();
    // rfind with start position 0 can match only at the front, so this tests that the message
    // begins with the prefix.
    EXPECT_EQ(message.rfind("invalid MessagePack result: ", 0), 0u) << c.name << ": " << message;
    EXPECT_NE(message.find(c.condition), std::string::npos) << c.name << ": " << message;
  }
}

// A DataSet map with an unknown entry holding `depth` nested arrays.
std::string skipped_nesting(std::size_t depth) {
  // The header, the two known fields and the key "x" take bytes 0 to 6, so the first nested array
  // is at byte 7. Each 0x91 is an array of one element, and the final nil fills the innermost one.
  return map(3) + hex("00 90 01 90") + str("x") + std::string(depth, '\x91') + hex("c0");
}

// A DataSet whose single row holds Vectors nested `levels` deep (two arrays or maps each).
std::string nested_vectors(std::size_t levels) {
  // These five bytes open the DataSet, the empty column list, the rows, the Row and a data array
  // of one value.
  std::string bytes = hex("92 90 91 92 91");
  // Containers state their length up front and have no end marker, so nesting deeper is just a
  // matter of appending another {10: [ header.
  for (std::size_t i = 0; i < levels; ++i) bytes += var(10, arr(1));
  // A bare 00 is None and fills the innermost Vector; the 00 added after it is the row's count.
  bytes += hex("00");
  return bytes + hex("00");
}

// Both the path that skips unknown entries and the one that decodes values must count against the
// same limit, so each is tried just inside it and just beyond.
TEST(RmpDecodeTest, NestingBudgetAllowsAtMost1023OpenArraysAndMaps) {
  // The outer map is one level, so 1022 arrays in the skipped entry make 1023.
  EXPECT_TRUE(DataSet::new_from_rmp_msg(skipped_nesting(1022)).has_value());
  // With the outer map, 1023 arrays make 1024 levels. The last of them sits at byte 7 + 1022 =
  // 1029, the position given in the expected message.
  auto too_deep = DataSet::new_from_rmp_msg(skipped_nesting(1023));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error().carried(),
            "invalid MessagePack result: nesting deeper than 1023 arrays and maps at byte 1029");

  // DataSet, rows, Row and data are four levels; each Vector adds its map and its array.
  auto deepest = DataSet::new_from_rmp_msg(nested_vectors(509));
  ASSERT_TRUE(deepest.has_value()) << deepest.error().carried();
  EXPECT_FALSE(DataSet::new_from_rmp_msg(nested_vectors(510)).has_value());
}

}  // namespace
}  // namespace zembrova::value
