// Random and damaged response bytes: the decoder must answer every input with a message or an
// error text, without crashing or hanging (this also runs under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "protocol/decode.h"
#include "protocol/decode_contract.h"
#include "protocol/wire_bytes.h"
#include "query.pb.h"

namespace zembrova::protocol {
namespace {

using namespace testing;  // wire byte builders

// A response that uses most message types of a result.
std::string rich_response() {
  query::ClientResponse response;
  response.set_state(1);
  response.set_transaction_id("t");
  auto* result = response.mutable_result();
  result->add_header("v");
  result->add_count(-4);
  auto* row = result->add_row();
  row->add_value()->set_valuedouble(2.5);
  row->add_value()->set_valuestr("s");
  auto* edge = row->add_value()->mutable_valueedge();
  edge->mutable_eid()->mutable_src_vid()->set_id_int(1);
  edge->add_properties()->set_valuefloat(1.5f);
  auto* path = row->add_value()->mutable_valuepathwithproperty()->mutable_path();
  path->add_sub_paths()->mutable_dst_vid()->set_label("l");
  auto* schema = row->add_value()->mutable_valuevertexschema();
  schema->add_properties()->mutable_default_value()->set_valueu32(3);
  schema->add_indexes()->add_properties()->set_property_path("p");
  return response.SerializeAsString();
}

// Checks the decoder's contract on one input.
void expect_sound(const std::string& bytes) {
  query::ClientResponse response;
  EXPECT_EQ(decode_contract_violation(bytes, response), "");
}

TEST(DecodeFuzz, TruncatedResponses) {
  const std::string bytes = rich_response();
  ASSERT_TRUE(decode<query::ClientResponse>(bytes));
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    expect_sound(bytes.substr(0, length));
  }
}

TEST(DecodeFuzz, DamagedResponses) {
  const std::string original = rich_response();
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes = original;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    expect_sound(bytes);
  }
}

TEST(DecodeFuzz, RandomBytes) {
  std::mt19937 random(11);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes(random() % 64, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    expect_sound(bytes);
  }
}

TEST(DecodeFuzz, DeepNestingIsBounded) {
  // Unknown groups opened a hundred thousand times, and values nested three thousand deep.
  std::string groups;
  for (int i = 0; i < 100000; ++i) groups += key(9, kStartGroup);
  expect_sound(groups);

  std::string nested;
  for (int i = 0; i < 3000; ++i) nested = delimited(8, delimited(1, nested));
  expect_sound(delimited(3, delimited(2, delimited(1, nested))));
}

}  // namespace
}  // namespace zembrova::protocol
