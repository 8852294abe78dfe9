// JSON forms of protocol and MessagePack values: each kind, and the same JSON for the same value
// whichever form carried it.

#include "output/value_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "output/cell_text.h"
#include "support/value_messages.h"
#include "value/decimal.h"
#include "value/json_value.h"

namespace zembrova::output {
namespace {

using common::ValueMsg;
using value::Value;
using value::ValueKind;

// MessagePack keys carry numeric type ids, so their JSON needs this map to find a name: 3 is used
// for vertices and 4 for edges. Type 9 is left out on purpose in the cases below, where it has to
// come out as a null label.
const value::LabelMap kLabels = {{3, "person"}, {4, "knows"}};

// Builds a key with a numeric id; a key with a text id is built directly in its case. Of the other
// numbers only the type reaches the JSON, as a label from kLabels.
value::VertexKey key(std::int64_t id, std::uint32_t type) {
  return value::VertexKey{id, 8, 0, type};
}

// append_json adds to the end of the string it is given, so starting from an empty one leaves the
// text of this value alone. No label map is passed, because protocol messages hold their labels as
// text.
std::string json_of(const ValueMsg& value) {
  std::string out;
  append_json(out, value);
  return out;
}

std::string json_of(const Value& value) {
  std::string out;
  append_json(out, value, kLabels);
  return out;
}

// Texts are checked for the bytes JSON escapes eight bytes at a time: each such byte, at every
// place of texts of up to three words, is escaped, and the bytes around them (space, tilde, DEL,
// UTF-8 anywhere in the text) are copied as they are.
TEST(ValueJsonTest, EveryByteThatNeedsEscapingAtEveryPlaceOfAString) {
  // These are the closest neighbours of the escaped bytes: space follows 0x1f, ! and # surround
  // the quote, [ and ] surround the backslash. A range check that is off by one would escape one
  // of them. Eleven characters do not divide into words of eight, so the three words start
  // differently, with space, 9 and a.
  const std::string ascii = " ~\x7f!#az09[]";
  const std::vector<std::pair<char, std::string>> escapes = {
      {'"', "\\\""},       {'\\', "\\\\"},          {'\n', "\\n"}, {'\x01', "\\u0001"},
      {'\x1f', "\\u001f"}, {'\xff', "\xef\xbf\xbd"}};  // not UTF-8: the replacement character
  const auto json = [](const std::string& text) {
    std::string out;
    append_json_string(out, text);
    return out;
  };
  // Lengths 0 to 24 cover the empty text, one to three whole words, and each possible remainder,
  // such as 13, which is one word and five bytes.
  for (std::size_t length = 0; length <= 24; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += ascii[i % ascii.size()];
    SCOPED_TRACE(::testing::Message() << "length " << length);
    EXPECT_EQ(json(text), "\"" + text + "\"");
    // The character is inserted, so the end of the text is a valid place too. At place 6 of a long
    // text its three bytes fall on 6, 7 and 8, across a word boundary.
    for (std::size_t at = 0; at <= length; ++at) {
      const std::string with_character = text.substr(0, at) + "\xe4\xb8\xad" + text.substr(at);
      EXPECT_EQ(json(with_character), "\"" + with_character + "\"");
    }
    for (std::size_t at = 0; at < length; ++at) {
      for (const auto& [byte, escaped] : escapes) {
        std::string with = text;
        // The byte replaces one instead of being inserted, so the text keeps the length under
        // test. Its neighbours are ASCII, so 0xff can never be part of a valid sequence.
        with[at] = byte;
        EXPECT_EQ(json(with), "\"" + text.substr(0, at) + escaped + text.substr(at + 1) + "\"")
            << "byte " << static_cast<int>(static_cast<unsigned char>(byte)) << " at " << at;
      }
    }
  }
}

TEST(ValueJsonTest, ProtocolValueKinds) {
  ValueMsg none;
  ValueMsg u64;
  // Above INT64_MAX: printed through a signed integer it would read -1.
  u64.set_valueu64(UINT64_MAX);
  ValueMsg i64;
  i64.set_valuei64(-9007199254740993);  // -(2^53 + 1): a double would lose the last digit
  ValueMsg nan;
  // JSON has no token for NaN or the infinities, so they are expected as quoted strings, which a
  // parser still accepts.
  nan.set_valuedouble(std::nan(""));
  ValueMsg inf;
  inf.set_valuefloat(-INFINITY);
  ValueMsg whole;
  // The expected text is 3.0, not 3, so a whole double stays distinct from an integer.
  whole.set_valuedouble(3);
  ValueMsg tenth;
  // The shortest text that reads back as this float is 0.1; widened to a double first, it would
  // print as 0.10000000149011612.
  tenth.set_valuefloat(0.1f);
  ValueMsg flag;
  flag.set_valuebool(true);
  ValueMsg u32;
  u32.set_valueu32(UINT32_MAX);
  ValueMsg i32;
  i32.set_valuei32(INT32_MIN);
  ValueMsg array;
  array.mutable_valuearray()->add_value()->set_valuei32(1);
  array.mutable_valuearray()->add_value()->set_valuebool(false);
  ValueMsg vertex;
  // The quote in the id checks that ids are escaped as other texts are.
  vertex.mutable_valuevertex()->mutable_vid()->set_id_str("v\"1");
  vertex.mutable_valuevertex()->mutable_vid()->set_label("person");
  vertex.mutable_valuevertex()->add_properties()->set_valueu32(34);
  ValueMsg bare_edge;  // an edge without its id
  // The property is added but given no value, so it must still take its place in the list, as
  // null.
  bare_edge.mutable_valueedge()->add_properties();
  ValueMsg path;
  *path.mutable_valuepath()->mutable_src_vid() = testing::vid(1, "person");
  // The step gets an edge but no destination vid, so its vertex is expected as null even though
  // the edge names vertex 2.
  auto* step = path.mutable_valuepath()->add_sub_paths();
  *step->mutable_eid()->mutable_src_vid() = testing::vid(1, "person");
  *step->mutable_eid()->mutable_dst_vid() = testing::vid(2, "person");
  step->mutable_eid()->set_label("knows");
  step->mutable_eid()->set_rank(5);
  ValueMsg with_properties;
  with_properties.mutable_valuepathwithproperty()->add_properties()->set_valuestr("p");
  ValueMsg graph;
  graph.mutable_valuegraphschema()->set_graph_id(3);
  // In the expected text create_time is quoted and graph_id is bare, and fields that were never
  // set appear with their empty or zero values.
  graph.mutable_valuegraphschema()->set_create_time(7);
  ValueMsg vid_without_id;
  // An id that was never set gives null, while a label set to the empty string stays an empty
  // string.
  vid_without_id.mutable_valuevid()->set_label("");

  const std::vector<std::pair<ValueMsg, std::string>> cases = {
      {none, "null"},
      {u64, "18446744073709551615"},
      {i64, "-9007199254740993"},
      {nan, R"("NaN")"},
      {inf, R"("-Infinity")"},
      {whole, "3.0"},
      {tenth, "0.1"},
      {flag, "true"},
      {u32, "4294967295"},
      {i32, "-2147483648"},
      {testing::text("a,\"b\"\t\n\x01\\"), R"("a,\"b\"\t\n\u0001\\")"},
      {testing::text("\xff"
                     "x\xe4\xb8"),
       "\"\xef\xbf\xbdx\xef\xbf\xbd\""},
      {array, "[1,false]"},
      {vertex, R"({"vid":{"id":"v\"1","label":"person"},"properties":[34]})"},
      {bare_edge, R"({"eid":null,"properties":[null]})"},
      {path,
       R"({"start":{"id":1,"label":"person"},"steps":[{"edge":{"src":{"id":1,"label":"person"},)"
       R"("dst":{"id":2,"label":"person"},"label":"knows","rank":5},"vertex":null}]})"},
      {with_properties, R"({"path":null,"properties":["p"]})"},
      {vid_without_id, R"({"id":null,"label":""})"},
      {graph,
       R"({"graph_id":3,"graph_name":"","charset_name":"","collate_name":"","comment":"",)"
       R"("create_time":"7","partition_number":0,"replica_number":0,"status":"","version":0})"},
  };
  // Counts the cases that read_scalar accepts. Without the count, a read_scalar that refused
  // everything would skip the comparison below and the test would still pass.
  std::size_t scalars = 0;
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value.ShortDebugString());
    const std::string json = json_of(value);
    EXPECT_EQ(json, expected);
    // A separate parser checks the text, so a mistake made in both the writer and the expected
    // string is caught if it breaks JSON syntax.
    EXPECT_TRUE(nlohmann::json::accept(json));
    // A scalar read from its bytes, as a result set's cells are, gives the same JSON.
    const std::string bytes = value.SerializeAsString();
    if (protocol::ScalarValue scalar; protocol::read_scalar(bytes, scalar)) {
      ++scalars;
      std::string from_bytes;
      append_json(from_bytes, scalar);
      EXPECT_EQ(from_bytes, expected);
    }
  }
  EXPECT_EQ(scalars, 11u);  // u64 to the two texts
}

TEST(ValueJsonTest, MessagePackValueKinds) {
  value::UuidValue uuid;
  // Multiples of 17 give the bytes 00, 11, 22 up to ff, so any byte out of order shows in the
  // expected text.
  for (int i = 0; i < 16; ++i) uuid.bytes[i] = static_cast<std::uint8_t>(i * 17);
  // The destination has type 9, which kLabels lacks, so its label is null while the source and the
  // edge get theirs. The last number is the rank, negative here to check the sign.
  const value::EdgeKey edge{key(1, 3), key(2, 9), 4, 0, -1};
  // Kinds without a JSON type of their own, such as UUIDs, times, decimals and blobs, are expected
  // as strings. Times are in UTC: 1700000000123 milliseconds is 22:13:20.123 on 2023-11-14. Blob
  // bytes follow the rules for text, so a lone 0xff becomes the replacement character.
  const std::vector<std::pair<Value, std::string>> cases = {
      {Value(), "null"},
      {Value::make<ValueKind::Byte>(255), "255"},
      {Value::make<ValueKind::UInt64>(UINT64_MAX), "18446744073709551615"},
      {Value::make<ValueKind::Int64>(INT64_MIN), "-9223372036854775808"},
      {Value::make<ValueKind::Float>(0.1f), "0.1"},
      {Value::make<ValueKind::Double>(1e300), "1e300"},
      {Value::make<ValueKind::Double>(INFINITY), R"("Infinity")"},
      {Value::make<ValueKind::Text>("\xe4\xb8\xad\n"), "\"\xe4\xb8\xad\\n\""},
      {Value::make<ValueKind::Vector>(
           {Value::make<ValueKind::Int32>(1), Value::make<ValueKind::VertexKey>(key(7, 3))}),
       R"([1,{"id":7,"label":"person"}])"},
      {Value::make<ValueKind::VertexKey>(value::VertexKey{value::Box<std::string>("k"), 1, 0, 9}),
       R"({"id":"k","label":null})"},
      {Value::make<ValueKind::Edge>(value::Edge{edge, {Value::make<ValueKind::Boolean>(true)}}),
       R"({"eid":{"src":{"id":1,"label":"person"},"dst":{"id":2,"label":null},"label":"knows",)"
       R"("rank":-1},"properties":[true]})"},
      {Value::make<ValueKind::Uuid>(uuid), R"("00112233-4455-6677-8899-aabbccddeeff")"},
      {Value::make<ValueKind::Blob>(value::InlineBlobValue{"ab\xff"}), "\"ab\xef\xbf\xbd\""},
      {Value::make<ValueKind::Blob>(value::InlineBlobValue{"a\"\n"}), R"("a\"\n")"},
      {Value::make<ValueKind::Timestamp>(1700000000123), R"("2023-11-14 22:13:20.123")"},
      {Value::make<ValueKind::Date>(0), R"("1970-01-01")"},
      {Value::make<ValueKind::Json>(*value::JsonValue::parse(R"({"b": [1, 2.5], "a": null})")),
       R"({"b":[1,2.5],"a":null})"},
      {Value::make<ValueKind::BigDecimal>(*value::BigDecimalValue::parse("123456789.123456789")),
       R"("123456789.123456789")"},
      {Value::make<ValueKind::ArrayF32>({{1.5f, NAN}}), R"([1.5,"NaN"])"},
      {Value::make<ValueKind::ArrayInt64>({{INT64_MAX}}), "[9223372036854775807]"},
      {Value::make<ValueKind::ArrayString>({{"a", "\"b\""}}), R"(["a","\"b\""])"},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value::debug_string(value));
    const std::string json = json_of(value);
    EXPECT_EQ(json, expected);
    EXPECT_TRUE(nlohmann::json::accept(json));
  }
}

// A JSON cell is written as the document it arrived as, number texts included, wherever it
// stands; its table cell shows the numbers as the document holds them.
TEST(ValueJsonTest, JsonCellsKeepTheirNumbersTexts) {
  // The result of parse is dereferenced unchecked, so each text passed here must be valid JSON.
  const auto cell = [](const std::string& text) {
    return Value::make<ValueKind::Json>(*value::JsonValue::parse(text));
  };
  const std::string text = R"({"big": 12345678901234567890123, "n": [1.50, -0, 1E2, -5]})";
  // Only the spaces between tokens go. The 23-digit integer, the trailing zero of 1.50, the sign
  // of -0 and the capital E all stay.
  const std::string exact = R"({"big":12345678901234567890123,"n":[1.50,-0,1E2,-5]})";
  // None of these numbers survives a round trip through a double or a 64-bit integer:
  // 18446744073709551616 is 2^64, one past UINT64_MAX, and -1e-400 underflows to zero. The last
  // two cases put the cell inside a list and among the properties of a vertex.
  const std::vector<std::pair<Value, std::string>> cases = {
      {cell(text), exact},
      {cell("18446744073709551616"), "18446744073709551616"},
      {cell("-1e-400"), "-1e-400"},
      {Value::make<ValueKind::Vector>({cell("0.1000000000000000000000000000000001"), cell("1")}),
       "[0.1000000000000000000000000000000001,1]"},
      {Value::make<ValueKind::Vertex>(value::Vertex{key(7, 3), {cell(text)}}),
       R"({"vid":{"id":7,"label":"person"},"properties":[)" + exact + "]}"},
  };
  for (const auto& [value, expected] : cases) {
    SCOPED_TRACE(value::debug_string(value));
    EXPECT_EQ(json_of(value), expected);
  }
  // The same cell as table text, where spelling is lost: 1.50 becomes 1.5, -0 becomes 0, 1E2
  // becomes 100.0 and the big integer is rounded to 17 digits.
  EXPECT_EQ(fmt_with_label(cell(text), kLabels),
            R"({"big":1.2345678901234568e+22,"n":[1.5,0,100.0,-5]})");
}

TEST(ValueJsonTest, SameValueSameJsonInBothForms) {
  ValueMsg big;
  // This is 2^53 + 1, which a double cannot hold, so if just one form went through a double the
  // last digits would differ.
  big.set_valueu64(9007199254740993);
  ValueMsg real;
  real.set_valuedouble(-2.5e-7);
  ValueMsg vid;
  *vid.mutable_valuevid() = testing::vid(7, "person");
  ValueMsg eid;
  *eid.mutable_valueeid()->mutable_src_vid() = testing::vid(1, "person");
  *eid.mutable_valueeid()->mutable_dst_vid() = testing::vid(2, "person");
  // The rank is left unset and reads as 0, which is what the record edge below is given.
  eid.mutable_valueeid()->set_label("knows");
  ValueMsg vertex;
  *vertex.mutable_valuevertex()->mutable_vid() = testing::vid(7, "person");
  vertex.mutable_valuevertex()->add_properties()->set_valuestr("Ann");
  ValueMsg path;
  *path.mutable_valuepath()->mutable_src_vid() = testing::vid(1, "person");
  auto* step = path.mutable_valuepath()->add_sub_paths();
  *step->mutable_eid() = eid.valueeid();
  *step->mutable_dst_vid() = testing::vid(2, "person");
  ValueMsg graph;
  graph.mutable_valuegraphschema()->set_graph_name("g");
  ValueMsg list;
  list.mutable_valuearray()->add_value()->set_valuestr("x");
  // An element without a value, the counterpart of the default Value() in the record list.
  list.mutable_valuearray()->add_value();

  const value::EdgeKey edge{key(1, 3), key(2, 3), 4, 0, 0};
  common::GraphMsg graph_record;
  graph_record.set_graph_name("g");
  // Each pair must describe the same value, down to the labels: type 3 in a record has to map to
  // the person of the message. String and Text records both stand for protocol strings.
  const std::vector<std::pair<ValueMsg, Value>> cases = {
      {big, Value::make<ValueKind::UInt64>(9007199254740993)},
      {real, Value::make<ValueKind::Double>(-2.5e-7)},
      {testing::text("caf\xc3\xa9"), Value::make<ValueKind::String>("caf\xc3\xa9")},
      {vid, Value::make<ValueKind::VertexKey>(key(7, 3))},
      {eid, Value::make<ValueKind::EdgeKey>(edge)},
      {vertex, Value::make<ValueKind::Vertex>(
                   value::Vertex{key(7, 3), {Value::make<ValueKind::Text>("Ann")}})},
      {path,
       Value::make<ValueKind::Path>(value::Path{key(1, 3), {value::SubPath{edge, key(2, 3)}}})},
      {graph, Value::make<ValueKind::GraphSchema>(graph_record)},
      {list, Value::make<ValueKind::Vector>({Value::make<ValueKind::String>("x"), Value()})},
  };
  for (const auto& [message, record] : cases) {
    SCOPED_TRACE(message.ShortDebugString());
    // The two outputs are compared with each other, not with a fixed text, so a mistake shared by
    // both forms would pass here; the exact texts are pinned by the tests above.
    EXPECT_EQ(json_of(message), json_of(record));
  }
}

}  // namespace
}  // namespace zembrova::output
