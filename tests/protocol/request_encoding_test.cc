// The request bytes the server sees: field numbers, and presence of the optional fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/wire_bytes.h"
#include "query.pb.h"

namespace zembrova::protocol {
namespace {

using namespace testing;  // wire byte builders

TEST(RequestEncoding, LoginRequest) {
  query::LoginRequest plain;
  plain.set_user("u");
  plain.set_password("p");
  plain.set_login_flag(true);
  EXPECT_EQ(plain.SerializeAsString(), delimited(1, "u") + delimited(2, "p") + "\x28\x01");

  // An optional graph id 0 and an empty graph name are still sent; an empty user is not.
  query::LoginRequest with_graph;
  with_graph.set_password("p");
  with_graph.set_graph_id(0);
  with_graph.set_graph_name("");
  with_graph.set_login_flag(true);
  EXPECT_EQ(with_graph.SerializeAsString(),
            delimited(2, "p") + number(3, 0) + delimited(4, "") + "\x28\x01");
}

TEST(RequestEncoding, ClientRequestEndsWithAuxValueAndBatchSize) {
  struct Case {
    std::int64_t batch_size;
    std::string tail;
  };
  const std::vector<Case> cases = {
      {0, std::string("\x30\x00\x38\x00", 4)},
      {32, std::string("\x30\x00\x38\x20", 4)},
      {-1, std::string("\x30\x00\x38", 3) + std::string(9, '\xff') + "\x01"},
  };
  for (const auto& c : cases) {
    query::ClientRequest request;
    request.set_request_id("r");
    request.set_graph_id(0);  // not sent
    request.set_statement("s");
    request.set_session_id("x");
    request.set_aux_value(0);
    request.set_batch_size(static_cast<std::uint64_t>(c.batch_size));
    EXPECT_EQ(request.SerializeAsString(),
              delimited(1, "r") + delimited(3, "s") + delimited(5, "x") + c.tail)
        << c.batch_size;
  }
}

}  // namespace
}  // namespace zembrova::protocol
