// Hostile payloads: truncated, mutated, random and absurdly deep input must give a decode error,
// never a crash, a hang or a huge allocation. Run these under the sanitizer build as well.

#include <gtest/gtest.h>

#include <random>

#include "output/result_table.h"
#include "value/data_set.h"
#include "value/rmp_bytes.h"

namespace zembrova::value {
namespace {

using testing::arr;
using testing::bin;
using testing::hex;
using testing::map;
using testing::str;

std::string var(int index, const std::string& payload) {
  return map(1) + std::string(1, static_cast<char>(index)) + payload;
}

// One row that touches most decoding paths, in both spellings.
std::string rich_payload() {
  const std::string key = arr(4) + var(0, hex("01")) + hex("08 00 03");
  const std::string named_key = map(4) + str("id") + map(1) + str("FixedStringId") + str("k") +
                                str("id_length") + hex("00") + str("partition_id") + hex("01") +
                                str("type_id") + hex("03");
  const std::string edge_key = arr(5) + key + named_key + hex("04 ff 00");
  const std::string values[] = {
      hex("00"),
      var(3, hex("d3 80 00 00 00 00 00 00 00")),
      var(8, hex("cb 40 09 21 fb 54 44 2d 18")),
      map(1) + str("Text") + str("h\xc3\xa9llo"),
      var(10, arr(2) + var(4, hex("01")) + var(10, arr(0))),
      var(12, arr(2) + key + arr(1) + var(9, str("p"))),
      var(15, arr(2) + key + arr(1) + arr(2) + edge_key + named_key),
      var(18, bin(std::string(16, '\x42'))),
      var(19, var(0, arr(2) + hex("68 69"))),
      var(24, str(R"({"a":[1,{"b":null}]})")),
      var(25, arr(1) + arr(2) + hex("01 ca 40 20 00 00")),
      var(28, arr(1) + str("s")),
      var(33, arr(5) + hex("01 02") + str("ok") + hex("c0") + str("b")),
      var(34, str("-1.25e3")),
  };
  std::string row = arr(std::size(values));
  for (const auto& v : values) row += v;
  return hex("92 92") + str("a") + str("b") + hex("91 92") + row + hex("05");
}

void expect_decode_error(const Result<DataSet>& decoded, const std::string& context) {
  ASSERT_FALSE(decoded.has_value()) << context;
  EXPECT_EQ(decoded.error().carried().rfind("invalid MessagePack result: ", 0), 0u) << context;
}

TEST(RmpRobustnessTest, EveryProperPrefixIsRejected) {
  const std::string payload = rich_payload();
  auto whole = DataSet::new_from_rmp_msg(payload);
  ASSERT_TRUE(whole.has_value()) << whole.error().carried();
  ASSERT_EQ(whole->rows.at(0).data.size(), 14u);
  for (std::size_t length = 0; length < payload.size(); ++length) {
    expect_decode_error(DataSet::new_from_rmp_msg(payload.substr(0, length)),
                        "prefix of " + std::to_string(length) + " bytes");
  }
}

TEST(RmpRobustnessTest, MutatedAndRandomPayloadsNeverCrash) {
  const std::string payload = rich_payload();
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> byte(0, 255);
  std::size_t accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string mutated = payload;
    const int flips = 1 + round % 4;
    for (int i = 0; i < flips; ++i) {
      mutated[random() % mutated.size()] = static_cast<char>(byte(random));
    }
    auto decoded = DataSet::new_from_rmp_msg(mutated);
    if (decoded) {
      ++accepted;
      // Whatever was accepted must also print.
      std::string table;
      output::render_table(*decoded, true, {}, table);
    } else {
      expect_decode_error(decoded, "mutation round " + std::to_string(round));
    }
  }
  for (int round = 0; round < 20000; ++round) {
    std::string noise(random() % 48, '\0');
    for (char& c : noise) c = static_cast<char>(byte(random));
    auto decoded = DataSet::new_from_rmp_msg(noise);
    if (!decoded) expect_decode_error(decoded, "random round " + std::to_string(round));
  }
  // Some single-byte changes keep the payload valid (a different integer, a different letter).
  EXPECT_GT(accepted, 0u);
}

TEST(RmpRobustnessTest, HugeLengthsDoNotAllocate) {
  // Headers that promise four billion elements or bytes, followed by almost nothing.
  for (const std::string& bytes :
       {hex("92 dd ff ff ff ff 90"), hex("92 90 91 92 dd ff ff ff ff 00"), hex("92 db ff ff ff ff"),
        hex("92 90 91 92 91") + var(19, var(0, hex("dd ff ff ff ff"))),
        hex("df ff ff ff ff 00 90")}) {
    expect_decode_error(DataSet::new_from_rmp_msg(bytes), "huge length");
  }
}

TEST(RmpRobustnessTest, TruncatedIntegerEndsAHugeListAtOnce) {
  // Four billion values promised, the first an integer cut short: a read that fails must not
  // count as a value read, or the list would go on without consuming input.
  const std::string huge_row = hex("92 90 91 92 dd ff ff ff ff");
  for (const std::string& value : {hex("cd 00"), var(7, hex("cd")), var(8, hex("cd 00")),
                                   var(34, hex("cd")), var(34, hex("ca 00 00"))}) {
    expect_decode_error(DataSet::new_from_rmp_msg(huge_row + value), "truncated integer");
  }
}

TEST(RmpRobustnessTest, PayloadNested100000LevelsIsRejected) {
  const std::size_t depth = 100000;
  const std::string arrays = hex("92 90") + std::string(depth, '\x91');
  expect_decode_error(DataSet::new_from_rmp_msg(arrays), "nested arrays");
  std::string maps = hex("92 90 91 92 91");
  for (std::size_t i = 0; i < depth; ++i) maps += var(10, arr(1));
  expect_decode_error(DataSet::new_from_rmp_msg(maps), "nested vectors");
}

TEST(RmpRobustnessTest, JsonNested100000LevelsIsRejected) {
  const std::string json = std::string(100000, '[') + std::string(100000, ']');
  auto decoded = DataSet::new_from_rmp_msg(hex("92 90 91 92 91") + var(24, str(json)) + hex("00"));
  expect_decode_error(decoded, "deep JSON");
  EXPECT_NE(
      decoded.error().carried().find("invalid JSON text: JSON nested deeper than 1023 levels"),
      std::string::npos);
}

}  // namespace
}  // namespace zembrova::value
