// The value model: accessors and their messages, debug forms, deep copies, timestamps,
// decimals and JSON documents.

#include "value/value.h"

#include <gtest/gtest.h>

#include "common.pb.h"
#include "value/decimal.h"
#include "value/json_value.h"
#include "value/timestamp.h"

namespace zembrova::value {
namespace {

// Builds a key with an integer id, id_length 8 and partition 0, so the expected texts below repeat
// those two constants and vary only in id and type_id.
VertexKey key(std::int64_t id, std::uint32_t type) { return VertexKey{id, 8, 0, type}; }

// Accessors match the exact kind and do not convert: UInt64(7) is refused by uint32() although 7
// would fit, and Text is refused by string().
TEST(ValueTest, AccessorsReturnPayloadOrTypeError) {
  const Value u32 = Value::make<ValueKind::UInt32>(7);
  const Value str = Value::make<ValueKind::String>("abc");
  const Value vec = Value::make<ValueKind::Vector>({u32, str});
  ASSERT_TRUE(u32.uint32().has_value());
  EXPECT_EQ(*u32.uint32(), 7u);
  ASSERT_TRUE(str.string().has_value());
  // This compares addresses, not contents: string() must hand out a pointer to the string stored
  // inside the Value, so returning a copy would fail here.
  EXPECT_EQ(*str.string(), &str.get<ValueKind::String>());
  ASSERT_TRUE(vec.vector().has_value());
  EXPECT_EQ((*vec.vector())->size(), 2u);

  // The accessors return different Result types. Mapping each success to an empty string gives
  // them one common type for the table, while an error passes through map unchanged with its kind
  // and message.
  const std::vector<std::pair<Result<std::string>, std::string>> failures = {
      {Value::make<ValueKind::UInt64>(7).uint32().map([](auto) { return std::string(); }),
       "Not an uint32: UInt64(7)"},
      {Value::make<ValueKind::Text>("abc").string().map([](auto) { return std::string(); }),
       R"(Not a string: Text("abc"))"},
      {Value::make<ValueKind::Int32>(-1).vector().map([](auto) { return std::string(); }),
       "Not a vector: Int32(-1)"},
      {Value().string().map([](auto) { return std::string(); }), "Not a string: None"},
      {Value::make<ValueKind::VertexKey>(key(1, 3)).uint32().map(
           [](auto) { return std::string(); }),
       "Not an uint32: VertexKey(VertexKey { id: IntId(1), id_length: 8, partition_id: 0, "
       "type_id: 3 })"},
  };
  for (const auto& [result, message] : failures) {
    // This has to be an ASSERT, because the error() calls below need a failed result.
    ASSERT_FALSE(result.has_value()) << message;
    EXPECT_EQ(result.error().kind(), ErrorKind::ValueTypeError);
    EXPECT_EQ(result.error().carried(), message);
  }
}

TEST(ValueTest, DebugForms) {
  // One end has an integer id and the other a string id containing a quote, so a single edge shows
  // both id forms and the escaping. The id_length of 2 is stored as given and not derived from the
  // three-character string.
  const EdgeKey edge{key(1, 3), VertexKey{Box<std::string>("b\"x"), 2, 1, 3}, 4, -1, 5};
  // Debug forms name the kind and keep type detail that plain text drops: 1.0 keeps its fraction,
  // a timestamp stays a raw number, and blob bytes print unsigned, so 0xff gives 255 and not -1.
  const std::vector<std::pair<Value, std::string>> cases = {
      {Value::make<ValueKind::Boolean>(false), "Boolean(false)"},
      {Value::make<ValueKind::Double>(1.0), "Double(1.0)"},
      {Value::make<ValueKind::String>("a\nb"), R"(String("a\nb"))"},
      {Value::make<ValueKind::Vector>({Value(), Value::make<ValueKind::Byte>(2)}),
       "Vector([None, Byte(2)])"},
      {Value::make<ValueKind::EdgeKey>(edge),
       "EdgeKey(EdgeKey { src_vertex_key: VertexKey { id: IntId(1), id_length: 8, partition_id: "
       "0, type_id: 3 }, dst_vertex_key: VertexKey { id: FixedStringId(\"b\\\"x\"), id_length: 2, "
       "partition_id: 1, type_id: 3 }, type_id: 4, direction: -1, rank: 5 })"},
      {Value::make<ValueKind::Path>(Path{key(1, 3), {}}),
       "Path(Path { source_vertex_id: VertexKey { id: IntId(1), id_length: 8, partition_id: 0, "
       "type_id: 3 }, sub_paths: [] })"},
      {Value::make<ValueKind::Blob>(BlobLocator{9}), "Blob(Locator(BlobLocator { guid: 9 }))"},
      {Value::make<ValueKind::Blob>(InlineBlobValue{"\x01\xff"}),
       "Blob(Inline(InlineBlobValue([1, 255])))"},
      {Value::make<ValueKind::ArrayF32>(ArrayValue<float>{{1.0f, 2.5f}}),
       "ArrayF32(ArrayValue { vals: [1.0, 2.5] })"},
      {Value::make<ValueKind::ArrayString>(StringArrayValue{{"a"}}), R"(ArrayString(["a"]))"},
      {Value::make<ValueKind::Timestamp>(5), "Timestamp(5)"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(debug_string(value), expected);
}

TEST(ValueTest, CopiesAreDeepAndMovesLeaveNone) {
  Value inner = Value::make<ValueKind::Vector>({Value::make<ValueKind::Text>("x")});
  Value original = Value::make<ValueKind::Vertex>(Vertex{key(1, 3), {inner}});
  Value copy = original;
  // The change is made two levels down, in a vector inside the vertex's properties. A copy that
  // shared either level would show "changed" as well.
  original.get<ValueKind::Vertex>().properties[0].get<ValueKind::Vector>()[0] =
      Value::make<ValueKind::Text>("changed");
  // inner was itself copied into the vertex, so it still holds "x" and serves as the reference for
  // the untouched copy.
  EXPECT_EQ(copy.get<ValueKind::Vertex>().properties[0], inner);
  EXPECT_NE(copy, original);

  // Schema kinds hold a protobuf message, so the same independence is checked for them: equal
  // right after copying, then unaffected when the source is renamed from "g" to "h".
  Value schema = Value::make<ValueKind::GraphSchema>(common::GraphMsg());
  schema.get<ValueKind::GraphSchema>().set_graph_name("g");
  Value schema_copy = schema;
  EXPECT_EQ(schema_copy, schema);
  schema.get<ValueKind::GraphSchema>().set_graph_name("h");
  EXPECT_EQ(schema_copy.get<ValueKind::GraphSchema>().graph_name(), "g");

  Value moved = std::move(copy);
  // Reading the source after the move is deliberate. Value promises a definite state here, None,
  // rather than an unspecified one.
  EXPECT_EQ(copy.kind(), ValueKind::None);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(moved.kind(), ValueKind::Vertex);
}

TEST(TimestampTest, FromMilliSecondsAndTexts) {
  struct Case {
    std::int64_t millis;
    const char* timestamp;
  };
  // Negative times round down, not towards zero: -1 ms is the last millisecond of 1969, and -1000
  // is exactly one second earlier than the epoch. The last two rows are the inclusive ends of the
  // accepted range.
  const Case cases[] = {
      {0, "1970-01-01 00:00:00.000"},
      {-1, "1969-12-31 23:59:59.999"},
      {-1000, "1969-12-31 23:59:59.000"},
      {86399999, "1970-01-01 23:59:59.999"},
      {951782400000, "2000-02-29 00:00:00.000"},
      {1700000000123, "2023-11-14 22:13:20.123"},
      {-62167219200000, "0000-01-01 00:00:00.000"},
      {32535215999999, "3000-12-31 23:59:59.999"},
  };
  for (const auto& c : cases) {
    const auto t = Timestamp::from_milli_seconds(c.millis);
    ASSERT_TRUE(t.has_value()) << c.millis;
    EXPECT_EQ(t->to_timestamp_string(), c.timestamp) << c.millis;
  }
  // The shorter forms cut the milliseconds off: .123 disappears from both the time and the
  // datetime text.
  const auto t = *Timestamp::from_milli_seconds(1700000000123);
  EXPECT_EQ(t.to_date_string(), "2023-11-14");
  EXPECT_EQ(t.to_time_string(), "22:13:20");
  EXPECT_EQ(t.to_datetime_string(), "2023-11-14 22:13:20");

  // The first two values lie one millisecond past either end of the range. The 64-bit extremes
  // must give the same error, so the range check has to hold up without overflowing.
  for (std::int64_t bad :
       {std::int64_t{32535216000000}, std::int64_t{-62167219200001}, INT64_MIN, INT64_MAX}) {
    const auto failed = Timestamp::from_milli_seconds(bad);
    ASSERT_FALSE(failed.has_value()) << bad;
    EXPECT_EQ(failed.error().kind(), ErrorKind::InvalidTimestamp);
    EXPECT_EQ(failed.error().carried(),
              "invalid timestamp '" + std::to_string(bad) +
                  "', Timestamp only ranges from 0000-01-01 00:00:00.000 to 3000-12-31 "
                  "23:59:59.999");
  }
}

TEST(DecimalTest, ParseAndPlainNotation) {
  struct Case {
    const char* text;
    const char* digits;
    std::int64_t scale;
    const char* plain;
  };
  // The value is digits times ten to the power of minus scale. For "+1.5E-5", one fractional digit
  // plus five from the exponent gives scale 6; "12e3" gives 0 - 3 = -3. Leading zeros are dropped
  // but trailing ones stay, so 1.50 keeps scale 2, and a zero loses its minus sign.
  const Case cases[] = {
      {"-12.05", "1205", 2, "-12.05"},
      {"1.50", "150", 2, "1.50"},
      {"0.005", "5", 3, "0.005"},
      {"12e3", "12", -3, "12000"},
      {"+1.5E-5", "15", 6, "0.000015"},
      {"007", "7", 0, "7"},
      {"-0.00", "0", 2, "0.00"},
      {".5", "5", 1, "0.5"},
      {"5.", "5", 0, "5"},
  };
  for (const auto& c : cases) {
    const auto d = BigDecimalValue::parse(c.text);
    // The streamed error() runs only when the assertion fails, so it is not called on a successful
    // result.
    ASSERT_TRUE(d.has_value()) << c.text << ": " << d.error().carried();
    EXPECT_EQ(d->digits, c.digits) << c.text;
    EXPECT_EQ(d->scale, c.scale) << c.text;
    EXPECT_EQ(d->plain_text(), c.plain) << c.text;
  }
  // Besides malformed text, this covers numbers whose plain form is too long: "1e1000000" needs a
  // one and a million zeros, and "1e-999999" needs "0." plus 999999 digits, both 1000001
  // characters. The last exponent does not even fit in 64 bits.
  for (const char* bad : {"", ".", "-", "1e", "1e+", "abc", "1.2.3", "1 ", "0x10", "1e1000000",
                          "1e-999999", "1e999999999999999999999"}) {
    const auto d = BigDecimalValue::parse(bad);
    EXPECT_FALSE(d.has_value()) << bad;
  }
  // The bound is on the length of the plain notation: a million characters still pass.
  const auto longest = BigDecimalValue::parse("1e999999");
  ASSERT_TRUE(longest.has_value());
  // A one followed by 999999 zeros is exactly 1000000 characters, so the limit itself is still
  // accepted.
  EXPECT_EQ(longest->plain_text().size(), kMaxDecimalPlainLength);
  // The sign is part of the plain notation: negated, the same number is one character too long.
  EXPECT_FALSE(BigDecimalValue::parse("-1e999999").has_value());
  // This is the same number as above in another spelling: the fractional digit takes one off the
  // exponent, 1 - 1000000 = -999999. The limit therefore applies to the resulting number, not to
  // the exponent as written.
  EXPECT_FALSE(BigDecimalValue::parse("-.1e1000000").has_value());
}

TEST(DecimalTest, FromBinaryFloatsKeepsShortestDigits) {
  // The digits must come from the float itself. Widening 0.1f to double first would give
  // 0.10000000149011612.
  EXPECT_EQ(BigDecimalValue::from_float(0.1f)->plain_text(), "0.1");
  EXPECT_EQ(BigDecimalValue::from_double(0.1)->plain_text(), "0.1");
  EXPECT_EQ(BigDecimalValue::from_double(1e20)->plain_text(), "100000000000000000000");
  EXPECT_EQ(BigDecimalValue::from_double(-2.5e-3)->plain_text(), "-0.0025");
  // The magnitude of INT64_MIN does not fit in a signed 64-bit integer, so simply negating it
  // before taking the digits would overflow.
  EXPECT_EQ(BigDecimalValue::from_integer(INT64_MIN).plain_text(), "-9223372036854775808");
  EXPECT_FALSE(BigDecimalValue::from_double(std::numeric_limits<double>::infinity()).has_value());
}

TEST(JsonValueTest, ParsesWithinDepthAndPrintsCompactly) {
  const auto doc =
      JsonValue::parse(R"( {"z": [1, -2, 2.5, "a\"\n"], "a": {"t": true, "n": null}} )");
  ASSERT_TRUE(doc.has_value());
  // Whitespace between tokens goes, but members keep their input order: "z" stays before "a"
  // instead of being sorted.
  EXPECT_EQ(doc->compact_text(), R"({"z":[1,-2,2.5,"a\"\n"],"a":{"t":true,"n":null}})");

  // The limit is inclusive: exactly kMaxJsonDepth levels parse and print back unchanged.
  const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  ASSERT_TRUE(JsonValue::parse(deepest).has_value());
  EXPECT_EQ(JsonValue::parse(deepest)->compact_text(), deepest);
  // Brackets inside strings do not count.
  EXPECT_TRUE(JsonValue::parse("\"" + std::string(5000, '[') + "\"").has_value());

  const std::string too_deep(100000, '[');
  // The brackets balance, so depth is the only reason to refuse this text, and the message must
  // say so.
  const auto failed = JsonValue::parse(too_deep + std::string(100000, ']'));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().carried(), "JSON nested deeper than 1023 levels");
  EXPECT_FALSE(JsonValue::parse("{\"a\":}").has_value());
  // A lone 0xff byte cannot occur in UTF-8, so the string is refused although its quotes are in
  // order.
  EXPECT_FALSE(JsonValue::parse("\"\xff\"").has_value());
}

}  // namespace
}  // namespace zembrova::value
