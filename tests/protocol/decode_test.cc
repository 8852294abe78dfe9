/*
 * Feeds hand-built wire bytes to the decoder and checks either the message that comes out or the
 * exact error text. The builders nest from the inside out: delimited wraps a payload under a field
 * number, number writes a varint field, and key writes a bare field key for input that is
 * deliberately broken. Error texts name the path from the innermost field to the outermost,
 * followed by the fault, so expected texts are put together from kPrefix, kValuePath and a reason.
 */
#include "protocol/decode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/wire_bytes.h"
#include "query.pb.h"

namespace zembrova::protocol {
namespace {

using namespace testing;  // wire byte builders
using google::protobuf::Message;

const std::string kPrefix = "failed to decode Protobuf message: ";
// The fields around a value in the first row of a response's result.
const std::string kValuePath =
    "ValueMsg.object: ArrayMsg.value: DataSetMsg.row: ClientResponse.result: ";
// Expected for string fields only; bytes fields such as ClientResponse.data take the same bytes
// without complaint.
const std::string kNotUtf8 = "invalid string value: data is not UTF-8 encoded";

// A ClientResponse whose result holds one row holding one value with these bytes.
std::string response_with_value(const std::string& value) {
  // From the inside out, the field numbers are 1 for ArrayMsg.value, 2 for DataSetMsg.row and 3
  // for ClientResponse.result, the same order in which kValuePath names them.
  return delimited(3, delimited(2, delimited(1, value)));
}

struct ErrorCase {
  std::string name;
  // Points at a generated default instance, which lives as long as the program, so the case does
  // not own it. It only selects the message type to decode into.
  const Message* prototype;
  std::string bytes;
  std::string error;  // after the prefix
};

TEST(Decode, ErrorTexts) {
  const Message* response = &query::ClientResponse::default_instance();
  const Message* login = &query::LoginResponse::default_instance();
  const Message* logout = &query::LogoutResponse::default_instance();
  // Two length faults are told apart. Input that ends too early is a "buffer underflow", while a
  // field that crosses the end of its enclosing message, with more input still there, is a
  // "delimited length exceeded". For example, a result of length 3 holds a header whose key and
  // length take two bytes and which claims three more, five in all. Literals with a zero byte
  // inside are given an explicit length, because std::string would otherwise stop at that byte.
  const std::vector<ErrorCase> cases = {
      {"string not UTF-8", response, delimited(2, "ok\xff"),
       "ClientResponse.transaction_id: " + kNotUtf8},
      {"varint field sent length-delimited", login, delimited(3, ""),
       "LoginResponse.graph_id: invalid wire type: LengthDelimited (expected Varint)"},
      {"bad label three messages deep", response,
       response_with_value(delimited(12, delimited(1, delimited(5, "\xc0\xaf")))),
       "VidMsg.label: EidMsg.src_vid: " + kValuePath + kNotUtf8},
      {"bad property name inside a schema value", response,
       response_with_value(delimited(16, delimited(9, delimited(2, "\xed\xa0\x80")))),
       "PropertyMsg.property_name: VertexSchemaMsg.properties: " + kValuePath + kNotUtf8},
      {"variant with the wrong wire type", response, response_with_value(number(3, 1)),
       kValuePath + "invalid wire type: Varint (expected ThirtyTwoBit)"},
      {"edge label as varint", response, response_with_value(delimited(12, number(3, 7))),
       "EidMsg.label: " + kValuePath + "invalid wire type: Varint (expected LengthDelimited)"},
      {"group wire type on a number", logout, key(1, kStartGroup),
       "LogoutResponse.status: invalid wire type: StartGroup (expected Varint)"},
      {"repeated string as fixed32", response, delimited(3, key(1, kFixed32) + "abcd"),
       "DataSetMsg.header: ClientResponse.result: invalid wire type: ThirtyTwoBit (expected "
       "LengthDelimited)"},
      {"counts as fixed64", response, delimited(3, key(3, kFixed64) + "abcdefgh"),
       "DataSetMsg.count: ClientResponse.result: invalid wire type: SixtyFourBit (expected "
       "Varint)"},
      {"bad node name", login, delimited(5, delimited(2, "\x80")),
       "ComputeNode.name: LoginResponse.nodes: " + kNotUtf8},
      {"double cut short by the end of input", response,
       response_with_value(key(4, kFixed64) + "\x01\x02"), kValuePath + "buffer underflow"},
      {"string longer than the input", response, key(2, kDelimited) + varint(10) + "abc",
       "ClientResponse.transaction_id: buffer underflow"},
      {"message longer than the input", response, key(3, kDelimited) + varint(5) + "\x0a",
       "ClientResponse.result: buffer underflow"},
      {"field runs past the end of its message", response,
       key(3, kDelimited) + varint(3) + key(1, kDelimited) + varint(3) + "abc",
       "ClientResponse.result: delimited length exceeded"},
      {"packed block runs past its length", response,
       delimited(3, key(3, kDelimited) + varint(1) + "\x80") + "\x01",
       "DataSetMsg.count: ClientResponse.result: delimited length exceeded"},
      {"field number zero", response, delimited(3, std::string(1, '\0')),
       "ClientResponse.result: invalid tag value: 0"},
      {"key above 32 bits", response, varint(1ull << 32), "invalid key value: 4294967296"},
      {"wire type 7", logout, "\x0f", "invalid wire type value: 7"},
      {"varint of eleven bytes", response, key(1, kVarint) + std::string(10, '\xff') + "\x01",
       "ClientResponse.state: invalid varint"},
      {"tenth varint byte above one", response, key(1, kVarint) + std::string(9, '\xff') + "\x02",
       "ClientResponse.state: invalid varint"},
      {"varint cut short", logout, key(1, kVarint) + "\x80",
       "LogoutResponse.status: invalid varint"},
      {"key cut short", logout, "\x80", "invalid varint"},
      // Keys and lengths are read as 32-bit varints: padding them past five bytes is refused.
      {"key of six bytes", logout, std::string("\x88\x80\x80\x80\x80\x00\x01", 7),
       "invalid varint"},
      {"length of six bytes", response,
       key(2, kDelimited) + std::string("\x83\x80\x80\x80\x80\x00", 6) + "abc",
       "ClientResponse.transaction_id: invalid varint"},
      {"unknown field's length of six bytes", response,
       key(9, kDelimited) + std::string("\x81\x80\x80\x80\x80\x00", 6) + "a", "invalid varint"},
      {"unknown end group", response, key(9, kEndGroup), "unexpected end group tag"},
      {"unknown group closed by another number", response, key(9, kStartGroup) + key(8, kEndGroup),
       "unexpected end group tag"},
      {"unknown group never closed", response, key(9, kStartGroup) + number(1, 1),
       "invalid varint"},
  };
  for (const auto& c : cases) {
    // A new message of the prototype's type for each case, so nothing carries over from the case
    // before.
    std::unique_ptr<Message> message(c.prototype->New());
    auto decoded = decode_message(c.bytes, *message);
    if (decoded) {
      // Records the failure without leaving the loop, so the remaining cases still run; error() is
      // read only in the branch where decoding failed.
      ADD_FAILURE() << c.name << ": decoded";
    } else {
      EXPECT_EQ(decoded.error(), kPrefix + c.error) << c.name;
    }
  }
}

TEST(Decode, FailureLeavesMessageCleared) {
  query::ClientResponse response;
  response.set_state(3);
  // State 2 is well formed and comes before the bad transaction_id. Reading 0 afterwards shows
  // that both the caller's earlier 3 and the partly decoded 2 are gone.
  ASSERT_FALSE(decode_message(number(1, 2) + delimited(2, "\xff"), response));
  EXPECT_EQ(response.state(), 0);
}

TEST(Decode, EmptyInputGivesDefaults) {
  auto response = decode<query::ClientResponse>("");
  ASSERT_TRUE(response);
  EXPECT_FALSE(response->has_result());
  EXPECT_EQ(response->state(), 0);

  // A result of length zero still counts as present, unlike one that was not sent at all.
  auto with_empty_result = decode<query::ClientResponse>(delimited(3, ""));
  ASSERT_TRUE(with_empty_result);
  EXPECT_TRUE(with_empty_result->has_result());
  EXPECT_EQ(with_empty_result->result().row_size(), 0);
}

TEST(Decode, UnknownFieldsAreSkippedWhateverTheirWireType) {
  // Unknown fields 3 and 4 sit between id_str (1) and label (5), as a varint, a fixed32 and a
  // group. A skip of the wrong length would lose or garble the label that follows them. The group
  // holds a field 1 of its own, which must not be taken for the id_str outside it.
  const std::string vid = delimited(1, "v") + number(3, 9) + key(4, kFixed32) + "abcd" +
                          key(4, kStartGroup) + number(1, 5) + key(4, kEndGroup) +
                          delimited(5, "L");
  // Field 4 is unknown here too, this time with eight bytes of fixed64, and src_vid and rank must
  // still be read after it.
  const std::string eid = key(4, kFixed64) + "12345678" + delimited(1, vid) + number(5, 7);
  auto response = decode<query::ClientResponse>(response_with_value(delimited(12, eid)) +
                                                delimited(9, "ignored") + number(1, 3));
  ASSERT_TRUE(response) << response.error();
  // The state comes after unknown field 9, so it arrives only if the skip ended exactly at the
  // next key.
  EXPECT_EQ(response->state(), 3);
  const auto& decoded = response->result().row(0).value(0).valueeid();
  EXPECT_EQ(decoded.rank(), 7);
  EXPECT_EQ(decoded.src_vid().id_str(), "v");
  EXPECT_EQ(decoded.src_vid().label(), "L");
  EXPECT_FALSE(decoded.src_vid().has_id_int());

  auto login = decode<query::LoginResponse>(number(1, 1) + number(9, 12345));
  ASSERT_TRUE(login);
  EXPECT_TRUE(login->success());
}

TEST(Decode, OneofSwitchesAndMerges) {
  // Fields 2 and 5 belong to the same oneof, so the later number replaces the string that was read
  // first.
  auto switched =
      decode<query::ClientResponse>(response_with_value(delimited(2, "s") + number(5, 4)));
  ASSERT_TRUE(switched);
  const auto& value = switched->result().row(0).value(0);
  EXPECT_EQ(value.object_case(), common::ValueMsg::kValueI32);
  EXPECT_EQ(value.valuei32(), 4);

  // When the same message member of a oneof occurs twice, its contents are merged instead of
  // replaced. The two arrays of one element each become one array holding 1 and then 2.
  const std::string one = delimited(1, number(5, 1));
  const std::string two = delimited(1, number(5, 2));
  auto merged =
      decode<query::ClientResponse>(response_with_value(delimited(8, one) + delimited(8, two)));
  ASSERT_TRUE(merged);
  const auto& array = merged->result().row(0).value(0).valuearray();
  ASSERT_EQ(array.value_size(), 2);
  EXPECT_EQ(array.value(0).valuei32(), 1);
  EXPECT_EQ(array.value(1).valuei32(), 2);
}

TEST(Decode, NumbersKeepTheirWidth) {
  // -1 as a ten-byte varint; a uint32 beyond 32 bits keeps the low bits; any non-zero bool is
  // true; a repeated scalar keeps its last occurrence.
  auto response = decode<query::ClientResponse>(delimited(
      3, delimited(2, delimited(1, number(5, ~0ull)) + delimited(1, number(20, (7ull << 32) | 9)) +
                          delimited(1, delimited(18, number(8, 2))) +
                          delimited(1, delimited(15, number(1, 1) + number(1, 4))))));
  ASSERT_TRUE(response) << response.error();
  const auto& row = response->result().row(0);
  EXPECT_EQ(row.value(0).valuei32(), -1);
  // Of (7 << 32) | 9 only the low 32 bits remain: the 7 is dropped and 9 is left.
  EXPECT_EQ(row.value(1).valueu32(), 9u);
  EXPECT_TRUE(row.value(2).valueindexschema().unique());
  EXPECT_EQ(row.value(3).valuegraphschema().graph_id(), 4u);
}

TEST(Decode, CountsPackedAndUnpacked) {
  // The packed values are cut to int32: ~0 becomes -1, and (1 << 32) | 5 becomes 5.
  const std::string block = varint(3) + varint(~0ull) + varint((1ull << 32) | 5);
  // The same field is sent twice as single varints and once as a packed block. All three add to
  // one list in wire order, so 1 and 2 come before the block's 3, -1 and 5.
  auto response = decode<query::ClientResponse>(
      delimited(3, number(3, 1) + number(3, 2) + delimited(3, block)));
  ASSERT_TRUE(response) << response.error();
  const auto& counts = response->result().count();
  EXPECT_EQ(std::vector<int>(counts.begin(), counts.end()), (std::vector<int>{1, 2, 3, -1, 5}));
}

TEST(Decode, BytesFieldsAreNotCheckedForUtf8) {
  // Neither payload is valid UTF-8. A string field such as transaction_id would be refused with
  // kNotUtf8, but valuestr and data must come back byte for byte.
  auto response = decode<query::ClientResponse>(response_with_value(delimited(2, "\xff\xfe")) +
                                                delimited(5, "\xc3"));
  ASSERT_TRUE(response) << response.error();
  EXPECT_EQ(response->result().row(0).value(0).valuestr(), "\xff\xfe");
  EXPECT_EQ(response->data(), "\xc3");
}

TEST(Decode, PresenceOfOptionalAndMessageFields) {
  // Property 1 has no default value, property 2 an empty one; the pair has an empty from_name.
  const std::string schema = delimited(9, number(1, 1)) +
                             delimited(9, number(1, 2) + delimited(7, "")) +
                             delimited(13, number(1, 5));
  // The row holds a vertex schema (16), a type pair (19) and an edge schema (17). The edge schema
  // gets the same field 13 as the vertex schema, so that the two types can be compared.
  auto response = decode<query::ClientResponse>(
      delimited(3, delimited(2, delimited(1, delimited(16, schema)) +
                                    delimited(1, delimited(19, delimited(4, ""))) +
                                    delimited(1, delimited(17, delimited(13, number(1, 5)))))));
  ASSERT_TRUE(response) << response.error();
  const auto& row = response->result().row(0);
  const auto& vertex = row.value(0).valuevertexschema();
  ASSERT_EQ(vertex.properties_size(), 2);
  EXPECT_FALSE(vertex.properties(0).has_default_value());
  EXPECT_TRUE(vertex.properties(1).has_default_value());
  // A default value of length zero is present yet has no member of its oneof set, which keeps it
  // apart from property 1, where the field was not sent.
  EXPECT_EQ(vertex.properties(1).default_value().object_case(), common::ValueMsg::OBJECT_NOT_SET);
  EXPECT_EQ(vertex.indexes_size(), 1);  // field 13 is an index list on vertex types...
  EXPECT_TRUE(row.value(2).valueedgeschema().indexes().empty());  // ...and unknown on edge types
  EXPECT_TRUE(row.value(1).valuevertextypepair().has_from_name());
  EXPECT_FALSE(row.value(1).valuevertextypepair().has_to_name());
}

TEST(Decode, LogoutWithOnlyMessage) {
  auto logout = decode<query::LogoutResponse>(delimited(2, "bye"));
  ASSERT_TRUE(logout);
  EXPECT_EQ(logout->status(), 0);
  EXPECT_EQ(logout->msg(), "bye");
}

// A response whose values nest `levels` message levels below it: result (1), row (2), value
// (3), then alternately ValueArray and value. Also gives the path of the innermost field.
std::string nested_response(int levels, std::string& innermost_path) {
  std::string bytes;
  innermost_path.clear();
  // Wrapping starts at the deepest level and moves outwards, so the path grows innermost first, as
  // in the error texts. With levels = 4, level 4 adds an empty ValueArray (8), level 3 an
  // ArrayMsg.value (1) and level 2 a row (2), which makes the path equal to kValuePath.
  for (int level = levels; level >= 2; --level) {
    if (level == 2) {
      bytes = delimited(2, bytes);
      innermost_path += "DataSetMsg.row: ";
    } else if (level % 2 == 1) {
      bytes = delimited(1, bytes);
      innermost_path += "ArrayMsg.value: ";
    } else {
      bytes = delimited(8, bytes);
      innermost_path += "ValueMsg.object: ";
    }
  }
  // The result is level 1 and lies outside the loop, so it is added for any number of levels.
  innermost_path += "ClientResponse.result: ";
  return delimited(3, bytes);
}

TEST(Decode, NestingLimit) {
  std::string path;
  auto deepest = decode<query::ClientResponse>(nested_response(kDecodeRecursionLimit, path));
  // The path in the error grows with the depth, so only its first 200 characters are printed.
  ASSERT_TRUE(deepest) << deepest.error().substr(0, 200);
  // Walk down to the last level to see that nothing was cut off.
  const common::ValueMsg* value = &deepest->result().row(0).value(0);
  // The result, the row and the first value are levels 1, 2 and 3.
  int level = 3;
  while (value->has_valuearray()) {
    ++level;
    // The innermost message may be an array without elements. Stopping here leaves its own level
    // counted and avoids reading a value that does not exist.
    if (value->valuearray().value().empty()) break;
    value = &value->valuearray().value(0);
    ++level;
  }
  EXPECT_EQ(level, kDecodeRecursionLimit);

  // One level more must fail. The call also refills path, which now includes the field that would
  // have opened the level beyond the limit, and the error has to name that field first.
  auto too_deep = decode<query::ClientResponse>(nested_response(kDecodeRecursionLimit + 1, path));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error(), kPrefix + path + "recursion limit reached");
}

}  // namespace
}  // namespace zembrova::protocol
