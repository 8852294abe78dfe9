// Responses read in place must give what the protobuf parser reads from the same bytes, in every
// corner of the wire format that a server may send; and the table printed from them is the one
// the values' texts make.
#include "protocol/result_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "output/result_table.h"
#include "protocol/decode_contract.h"
#include "protocol/wire_bytes.h"
#include "query.pb.h"

namespace zembrova::protocol {
namespace {

using namespace testing;  // wire byte builders

// Copies the double's memory after the key, which matches the wire on a little-endian host, as
// protobuf sends fixed-width numbers lowest byte first. fixed64(4, -0.25) gives the key byte 0x21
// (4 << 3 | 1), six zero bytes, then D0 BF.
std::string fixed64(int field, double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);
  return key(field, kFixed64) + bytes;
}

// The four-byte form, with the same need for a little-endian host: fixed32(3, 1.5f) gives 0x1D (3
// << 3 | 5), then 00 00 C0 3F.
std::string fixed32(int field, float value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return key(field, kFixed32) + bytes;
}

// A response with one result set of one row holding these encoded values.
std::string one_row(const std::vector<std::string>& values) {
  // An empty string still makes a cell, because delimited(1, "") writes the two bytes 0A 00. The
  // result set gets a single column name however many values the row holds, so a row may be wider
  // than its header.
  std::string row;
  for (const std::string& value : values) row += delimited(1, value);
  return delimited(3, delimited(1, "c") + delimited(2, row));
}

// No expected values are written by hand: the protobuf parser decodes the same bytes, and its
// message is what the in-place reading is held against. A new corner of the format therefore needs
// only a name and its bytes.
TEST(ResultView, AgreesWithTheParser) {
  // Payload for the message variant in field 12: a nested message in field 1 whose field 2 is 7,
  // then a string in field 3.
  const std::string eid = delimited(1, number(2, 7)) + delimited(3, "knows");
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"every scalar variant",
       one_row({number(1, 1), delimited(2, "text"), fixed32(3, 1.5f), fixed64(4, -0.25),
                number(5, 42), number(6, 1700000000000), number(7, UINT64_MAX), number(20, 9)})},
      {"negative and oversized integers keep their low bits",
       one_row({number(5, static_cast<std::uint64_t>(-5)), number(5, 0x1'0000'0001),
                number(6, static_cast<std::uint64_t>(-1)), number(20, 0x7'0000'0003)})},
      {"a bool of any non-zero varint", one_row({number(1, 2), number(1, 0)})},
      {"a value holding two variants keeps the last",
       one_row({number(6, 3) + delimited(2, "s"), delimited(2, "s") + number(6, 3)})},
      {"a value sent twice with the same variant keeps the last",
       one_row({number(6, 3) + number(6, 4), delimited(2, "a") + delimited(2, "b")})},
      {"an empty value and one of an unknown field only",
       one_row({"", number(30, 1), delimited(31, "x") + number(6, 8)})},
      {"a scalar after a value with unknown fields in the same column",
       delimited(3, delimited(1, "c") + delimited(2, delimited(1, number(6, 1) + number(30, 2))) +
                        delimited(2, delimited(1, number(6, 3))))},
      {"a variant of a message type", one_row({delimited(12, eid), delimited(8, "")})},
      {"a list value of values is one cell",
       one_row({delimited(8, delimited(1, number(6, 1)) + delimited(1, delimited(2, "x"))),
                number(6, 2)})},
      {"a message variant sent twice is merged",
       one_row({delimited(9, number(2, 1)) + delimited(9, delimited(5, "l"))})},
      {"an unknown group inside a row and a value",
       delimited(3, delimited(2, key(7, kStartGroup) + number(1, 5) + key(7, kEndGroup) +
                                     delimited(1, key(40, kStartGroup) + key(40, kEndGroup) +
                                                      number(6, 2))))},
      {"a result set in two pieces is merged",
       delimited(3, delimited(1, "a") + delimited(2, delimited(1, number(6, 1)))) + number(1, 1) +
           delimited(3, delimited(1, "b") + delimited(2, delimited(1, number(6, 2))))},
      {"counts, packed and not, and unknown fields around the rows",
       delimited(3, number(3, 4) + delimited(3, varint(1) + varint(2)) + number(9, 1) +
                        delimited(2, ""))},
      {"state and payload sent twice keep the last",
       number(1, 1) + delimited(5, "x") + number(1, 3) + delimited(5, "yz")},
      {"an empty result set", delimited(3, "")},
      {"no result set", number(1, static_cast<std::uint64_t>(-2))},
      {"an empty response", ""},
  };
  for (const auto& test : cases) {
    query::ClientResponse response;
    // Bytes the parser refuses leave nothing to compare with, so this stops the whole test, while
    // a disagreement below lets the later cases run.
    ASSERT_TRUE(decode_message(test.bytes, response)) << test.name;
    // The helper answers with a description of the first thing to look at, and an empty string
    // stands for agreement.
    EXPECT_EQ(in_place_disagreement(test.bytes, response), "") << test.name;
  }
}

// Column widths count characters, not bytes: "café" takes five bytes in UTF-8 but is framed as
// four characters plus two spaces, six dashes. A value without a variant prints as None, and the
// varint 1 in field 1 as true.
TEST(ResultView, PrintsTheValuesTexts) {
  // Declared before the view, which reads in place, so that the bytes outlive it.
  const std::string bytes =
      one_row({number(6, 12), delimited(2, "caf\xc3\xa9"), fixed64(4, 0.1), number(1, 1), ""});
  ResponseView view;
  view.read(bytes);
  ASSERT_TRUE(view.has_result);
  std::string table;
  output::render_table(view.result, /*print_header=*/false, table);
  EXPECT_EQ(table,
            "+----+------+-----+------+------+\n"
            "| 12 | café | 0.1 | true | None |\n"
            "+----+------+-----+------+------+\n");
}

// One view is used for two responses. The second has a state and a payload but no result set, so a
// row, column or flag seen after it could only be left over from the first.
TEST(ResultView, ReadingAgainDropsTheEarlierBatch) {
  const std::string first = one_row({number(6, 1), number(6, 2)});
  const std::string second = number(1, 3) + delimited(5, "payload");
  ResponseView view;
  view.read(first);
  // Shows that the first read did fill the view; without it the zero counts below would prove
  // nothing.
  ASSERT_EQ(view.result.row_count(), 1u);
  view.read(second);
  EXPECT_EQ(view.state, 3);
  EXPECT_FALSE(view.has_result);
  EXPECT_EQ(view.result.row_count(), 0u);
  EXPECT_EQ(view.result.column_count(), 0u);
  EXPECT_EQ(view.data, "payload");
}

}  // namespace
}  // namespace zembrova::protocol
