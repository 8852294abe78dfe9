// The stand-in server answers what its scenario says and records what it receives. Driven by a
// generic gRPC client, so that raw answers arrive exactly as served.

#include "support/standin.h"

#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <future>
#include <msgpack.hpp>
#include <optional>
#include <string>
#include <vector>

#include "query.pb.h"

namespace zembrova::testing {
namespace {

// Outcome of one call. The status code and message are kept beside the bytes so that a test can
// compare a refused call as closely as an answered one; the bytes stay unparsed, since some
// scenarios serve content that need not be a valid message.
struct Reply {
  grpc::StatusCode code = grpc::StatusCode::OK;
  std::string message;
  std::string bytes;  // the response message, when the status is OK
};

// Calls the server by method name over an unencrypted channel, passing serialized bytes both ways,
// so no generated service stub interprets an answer before the test sees it.
class Client {
 public:
  explicit Client(const std::string& endpoint)
      : stub_(grpc::CreateChannel(endpoint, grpc::InsecureChannelCredentials())) {}

  // Turns gRPC's callback call into a blocking one: the callback fulfils a promise and the
  // function waits on its future. The method is the bare name, such as "Login", which is appended
  // to the service path.
  Reply call(const std::string& method, const google::protobuf::Message& request) {
    std::string bytes = request.SerializeAsString();
    grpc::Slice slice(bytes);
    grpc::ByteBuffer request_buffer(&slice, 1);
    grpc::ByteBuffer response_buffer;
    grpc::ClientContext context;
    // The deadline bounds the wait on the future below: a server that never answers ends the call
    // with an error status after 20 seconds instead of hanging the test.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    std::promise<grpc::Status> done;
    // The call works on pointers to the local context and buffers, so this function must not
    // return before the callback has delivered the status.
    stub_.UnaryCall(&context, "/query.QueryService/" + method, grpc::StubOptions(), &request_buffer,
                    &response_buffer,
                    [&done](grpc::Status status) { done.set_value(std::move(status)); });
    grpc::Status status = done.get_future().get();
    Reply reply{status.error_code(), status.error_message(), {}};
    std::vector<grpc::Slice> slices;
    // A response may arrive split over several slices, which are joined in order. After a failed
    // status the bytes stay empty.
    if (status.ok() && response_buffer.Dump(&slices).ok()) {
      for (const grpc::Slice& s : slices) {
        reply.bytes.append(reinterpret_cast<const char*>(s.begin()), s.size());
      }
    }
    return reply;
  }

  // The request id matters as much as the statement: repeating an id steps through the batches of
  // one execution, while a new id starts the next execution.
  Reply query(const std::string& statement, const std::string& request_id) {
    query::ClientRequest request;
    request.set_statement(statement);
    request.set_request_id(request_id);
    return call("Query", request);
  }

 private:
  grpc::GenericStub stub_;
};

// Uses EXPECT because a fatal ASSERT can only stand in a function returning void; after a failed
// parse the caller therefore goes on with whatever was read, and its own field checks run as well.
query::ClientResponse parse_batch(const Reply& reply) {
  query::ClientResponse response;
  EXPECT_TRUE(response.ParseFromString(reply.bytes)) << reply.message;
  return response;
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  // The bytes are taken as unsigned because plain char may be signed: 0xff would then be -1, and
  // the shift would index before the table. As unsigned, 0xff gives 15 and 15, so "ff".
  for (unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

TEST(StandinTest, LoginsAndLogoutsAreServedInOrderAndRecorded) {
  StandinServer server(R"({
    "logins": [{"success": true, "session_id": "s1", "graph_id": 0},
               {"success": false},
               {"error": {"code": 14, "message": "down"}}],
    "logouts": [{"status": 5, "msg": "busy"}, {}]
  })");
  ASSERT_TRUE(server.ok()) << server.failure();
  Client client(server.endpoint());

  query::LoginRequest login;
  login.set_user("root");
  login.set_graph_id(0);
  login.set_login_flag(true);
  std::vector<Reply> logins;
  // One call more than the scenario has answers, so that the fourth shows what happens once the
  // list is used up.
  for (int i = 0; i < 4; ++i) logins.push_back(client.call("Login", login));

  query::LoginResponse first;
  ASSERT_TRUE(first.ParseFromString(logins[0].bytes));
  EXPECT_TRUE(first.success());
  EXPECT_EQ(first.session_id(), "s1");
  EXPECT_TRUE(first.has_graph_id());  // present although zero
  EXPECT_FALSE(first.has_graph_name());
  query::LoginResponse second;
  ASSERT_TRUE(second.ParseFromString(logins[1].bytes));
  EXPECT_FALSE(second.success());
  // A key left out of the scenario leaves the field absent, not present with an empty value.
  EXPECT_FALSE(second.has_session_id());
  for (int i : {2, 3}) {  // the last answer repeats
    EXPECT_EQ(logins[i].code, grpc::StatusCode::UNAVAILABLE);
    EXPECT_EQ(logins[i].message, "down");
  }

  query::LogoutRequest logout;
  logout.set_session_id("s1");
  query::LogoutResponse closed;
  ASSERT_TRUE(closed.ParseFromString(client.call("Logout", logout).bytes));
  EXPECT_EQ(closed.status(), 5);
  EXPECT_EQ(closed.msg(), "busy");
  // Parsing clears the message first, so the 5 and "busy" of the first logout cannot linger in the
  // reused object; the zero status comes from the empty second answer.
  ASSERT_TRUE(closed.ParseFromString(client.call("Logout", logout).bytes));
  EXPECT_EQ(closed.status(), 0);

  // Records are kept in order of arrival, answered with an error or not: four logins at 0 to 3,
  // then two logouts at 4 and 5.
  std::vector<nlohmann::json> records = server.requests();
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0]["method"], "Login");
  // Only fields the client set appear, zero values included: graph_id 0 is listed, while the
  // password, never set, is not.
  EXPECT_EQ(records[0]["request"],
            nlohmann::json::parse(R"({"user": "root", "graph_id": 0, "login_flag": true})"));
  EXPECT_EQ(records[0]["hex"], hex(login.SerializeAsString()));
  EXPECT_EQ(server.requests("Logout").size(), 2u);
  EXPECT_EQ(records[5]["request"], nlohmann::json::parse(R"({"session_id": "s1"})"));
}

TEST(StandinTest, EachRequestIdRunsTheNextExecution) {
  StandinServer server(R"({"statements": [
    {"statement": "RUN;", "executions": [
      [{"state": 1, "transaction_id": "a1"}, {"state": 3, "transaction_id": "a2"}],
      [{"state": 3, "transaction_id": "b1"}]]},
    {"pattern": "MATCH [\\s\\S]*;", "batches": [{"state": 3, "transaction_id": "m"}]}
  ]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  Client client(server.endpoint());

  struct Case {
    std::string statement;
    std::string request_id;
    std::string transaction_id;
  };
  // The order of the rows is part of the test, as each call moves the server on. The first r1
  // takes execution 0 and its batch a1, the second r1 its batch a2, and r2 takes execution 1.
  const std::vector<Case> cases = {
      {"RUN;", "r1", "a1"},
      {"RUN;", "r1", "a2"},
      {"RUN;", "r1", "a2"},  // past the last batch: the last repeats
      {"RUN;", "r2", "b1"},
      {"RUN;", "r3", "b1"},  // past the last execution
      {"RUN;", "r1", "a2"},  // an earlier run keeps its own execution
      {"MATCH (n)\nRETURN n;", "r4", "m"},
  };
  for (const Case& c : cases) {
    Reply reply = client.query(c.statement, c.request_id);
    ASSERT_EQ(reply.code, grpc::StatusCode::OK) << c.statement << " " << reply.message;
    EXPECT_EQ(parse_batch(reply).transaction_id(), c.transaction_id)
        << c.statement << " " << c.request_id;
  }

  // Without its semicolon the text equals no "statement" and matches no "pattern", so the server
  // refuses it.
  Reply unknown = client.query("RUN", "r5");
  EXPECT_EQ(unknown.code, grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_EQ(unknown.message, "unknown statement: RUN");
  // The refused query is recorded too, hence one more than the cases.
  EXPECT_EQ(server.requests("Query").size(), cases.size() + 1);
}

TEST(StandinTest, ServesRawBytesStatusesAndEmptyCalls) {
  StandinServer server(R"({"statements": [
    {"statement": "raw", "batches": [{"raw": "1a 02 ff fe"}]},
    {"statement": "killed", "batches": [
      {"error": {"code": 2, "message": "The current session has been killed."}}]},
    {"statement": "nothing", "batches": [{"no_response": true}]},
    {"statement": "slow", "batches": [{"state": 3, "delay_ms": 200}]}
  ]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  Client client(server.endpoint());

  Reply raw = client.query("raw", "1");
  EXPECT_EQ(raw.code, grpc::StatusCode::OK);
  // Compared as bytes and not parsed, to show that the server passes raw content through
  // unchanged; the spaces in the scenario's hex are only separators.
  EXPECT_EQ(hex(raw.bytes), "1a02fffe");
  Reply killed = client.query("killed", "2");
  EXPECT_EQ(killed.code, grpc::StatusCode::UNKNOWN);
  EXPECT_EQ(killed.message, "The current session has been killed.");
  Reply nothing = client.query("nothing", "3");
  // A call finished without a message may surface as an error status or as an empty answer, so
  // either is accepted.
  EXPECT_TRUE(nothing.code != grpc::StatusCode::OK || nothing.bytes.empty());
  Reply slow = client.query("slow", "4");
  EXPECT_EQ(slow.code, grpc::StatusCode::OK);
  EXPECT_EQ(parse_batch(slow).state(), 3);
}

TEST(StandinTest, EncodesReadableMessagePack) {
  struct Case {
    const char* readable;
    const char* msgpack_hex;
  };
  // Integers take the shortest form: -1 fits in one byte, -33 needs a type byte before it, and 300
  // is 0x012c after cd. 2.0 stays a float, and object keys keep their written order, k before a.
  // "$map" allows keys that are not strings, and "$hex" inserts bytes as they are, even c1, which
  // MessagePack never uses.
  const std::vector<Case> cases = {
      {"null", "c0"},
      {"true", "c3"},
      {"5", "05"},
      {"-1", "ff"},
      {"-33", "d0df"},
      {"300", "cd012c"},
      {"18446744073709551615", "cfffffffffffffffff"},
      {"1.5", "cb3ff8000000000000"},
      {"2.0", "cb4000000000000000"},
      {R"({"$f32": 1.5})", "ca3fc00000"},
      {R"({"$f64": 2})", "cb4000000000000000"},
      {R"("é")", "a2c3a9"},
      {R"([1, {"k": false, "a": {"$nil": null}}])", "920182a16bc2a161c0"},
      {R"({"$bin": "00ff"})", "c40200ff"},
      {R"({"$map": [[3, 5], ["x", []]]})", "820305a17890"},
      {R"({"$hex": "c1 92"})", "c192"},
  };
  // All cases share one server: each becomes a statement named by its index, so case 1 is
  // statement "1" with true as its data.
  std::string scenario = R"({"statements": [)";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    scenario += (i ? "," : "") + std::string(R"({"statement": ")") + std::to_string(i) +
                R"(", "batches": [{"state": 3, "data": )" + cases[i].readable + "}]}";
  }
  StandinServer server(scenario + "]}");
  ASSERT_TRUE(server.ok()) << server.failure();
  Client client(server.endpoint());

  for (std::size_t i = 0; i < cases.size(); ++i) {
    Reply reply = client.query(std::to_string(i), "id");
    ASSERT_EQ(reply.code, grpc::StatusCode::OK) << reply.message;
    EXPECT_EQ(hex(parse_batch(reply).data()), cases[i].msgpack_hex) << cases[i].readable;
  }
}

// Row counts of a MessagePack DataSet [column_names, rows].
std::size_t msgpack_rows(const std::string& data) {
  // The handle owns the memory behind the unpacked arrays, so the size is read while it is alive.
  // The types are not checked: the data must be an array whose second element is an array.
  msgpack::object_handle handle = msgpack::unpack(data.data(), data.size());
  return handle.get().via.array.ptr[1].via.array.size;
}

TEST(StandinTest, GeneratesPagedResults) {
  StandinServer server(R"({"statements": [
    {"statement": "msgpack", "generate": {"rows": 25, "batch": 10, "columns": 6, "form": "msgpack"}},
    {"statement": "protobuf", "generate": {"rows": 25, "batch": 10, "columns": 6, "form": "protobuf"}},
    {"statement": "empty", "generate": {"rows": 0, "batch": 10, "columns": 1, "form": "msgpack"}}
  ]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  Client client(server.endpoint());

  struct Case {
    std::string statement;
    std::vector<int> states;
    std::vector<std::size_t> rows;  // MessagePack: the first batch carries the label row
  };
  // 25 rows in batches of 10 come as 10, 10 and 5, with state 3 on the last batch only; the label
  // row makes the first MessagePack batch 11. An empty result is still one finished batch, without
  // a label row.
  const std::vector<Case> cases = {
      {"msgpack", {1, 1, 3}, {11, 10, 5}},
      {"protobuf", {1, 1, 3}, {10, 10, 5}},
      {"empty", {3}, {0}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.states.size(); ++i) {
      // Keeping the same id makes each call fetch the next batch of the same run.
      query::ClientResponse batch = parse_batch(client.query(c.statement, "id"));
      EXPECT_EQ(batch.state(), c.states[i]) << c.statement << " batch " << i;
      std::size_t rows = batch.has_result() ? static_cast<std::size_t>(batch.result().row_size())
                                            : msgpack_rows(batch.data());
      EXPECT_EQ(rows, c.rows[i]) << c.statement << " batch " << i;
      if (batch.has_result()) {
        EXPECT_EQ(batch.result().header_size(), 6);
        // Each protobuf batch is expected to start with "text-0" in its second column, not just
        // the first batch. Reading row 0 needs a batch that has rows, as all the protobuf ones
        // here do.
        EXPECT_EQ(batch.result().row(0).value(1).valuestr(), "text-0");
      }
    }
  }
}

// Large vertices, each batch made when it is asked for: ids counted over the whole result.
TEST(StandinTest, GeneratesLargeVertices) {
  StandinServer server(R"({"statements": [
    {"statement": "v", "generate": {"rows": 5, "batch": 2, "columns": 1, "form": "protobuf",
                                    "vertices": 3000}}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  Client client(server.endpoint());
  const std::vector<int> states = {1, 1, 3};
  const std::vector<int> rows = {2, 2, 1};
  // Declared outside the loop because ids continue across batches: 0 and 1, then 2 and 3, then 4.
  std::int64_t id = 0;
  for (std::size_t i = 0; i < states.size(); ++i) {
    query::ClientResponse batch = parse_batch(client.query("v", "id"));
    EXPECT_EQ(batch.state(), states[i]) << i;
    // Fatal, since a wrong row count would shift every id compared after it.
    ASSERT_EQ(batch.result().row_size(), rows[i]) << i;
    for (const common::ArrayMsg& row : batch.result().row()) {
      const common::VertexMsg& vertex = row.value(0).valuevertex();
      EXPECT_EQ(vertex.vid().id_int(), id++);
      EXPECT_EQ(vertex.vid().label(), "v");
      ASSERT_EQ(vertex.properties_size(), 1);
      EXPECT_EQ(vertex.properties(0).valuestr(), std::string(3000, 'p'));
    }
  }
}

TEST(StandinTest, RejectsInvalidScenarios) {
  struct Case {
    const char* scenario;
    const char* failure;
  };
  // A misspelled key is an error, not ignored. Its place is given as executions[0][0] although the
  // scenario says "batches", which counts as a single execution.
  const std::vector<Case> cases = {
      {"{", "not valid JSON"},
      {R"({"statements": [{"statement": "a", "batches": [{"stat": 3}]}]})",
       "statements[0].executions[0][0]"},
      {R"({"statements": [{"statement": "a", "batches": [{"data": {"$f16": 1}}]}]})", "$f16"},
      {R"({"logins": [{"raw": "abc"}]})", "odd number of hex digits"},
  };
  for (const Case& c : cases) {
    // Constructing the server with a bad scenario does not end the test; the problem is read from
    // ok() and failure(), where only the telling part of the text is compared.
    StandinServer server(c.scenario);
    EXPECT_FALSE(server.ok()) << c.scenario;
    EXPECT_NE(server.failure().find(c.failure), std::string::npos) << server.failure();
  }
}

}  // namespace
}  // namespace zembrova::testing
