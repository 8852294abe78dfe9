// The client stub against a small in-process server that answers with raw bytes or statuses.
#include "protocol/query_client.h"

#include <arpa/inet.h>
#include <grpcpp/create_channel.h>
#include <grpcpp/generic/async_generic_service.h>
#include <grpcpp/security/credentials.h>
#include <grpcpp/security/server_credentials.h>
#include <grpcpp/server.h>
#include <grpcpp/server_builder.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "protocol/wire_bytes.h"

namespace zembrova::protocol {
namespace {

using namespace testing;  // wire byte builders

// What the server does with the next call: send these bytes, or end with a status and no
// message.
struct Reply {
  // An engaged but empty string still sends a message of zero bytes. Only nullopt ends the call
  // without a message.
  std::optional<std::string> bytes;
  // Read only when there are no bytes: a call that sends bytes ends with OK whatever this holds.
  grpc::Status status = grpc::Status::OK;
};

// A received buffer may be split over several slices, so they are joined in order. A failed dump
// gives an empty text.
std::string byte_buffer_text(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string text;
  if (buffer.Dump(&slices).ok()) {
    for (const auto& slice : slices)
      text.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  }
  return text;
}

// Being a generic service, it takes calls to any method path without knowing the message types, so
// a test can send bytes that no generated service would produce. Each call gets its own Exchange,
// which records the request here and answers with the one stored reply, whatever the method.
class RawServer : public grpc::CallbackGenericService {
 public:
  RawServer() {
    grpc::ServerBuilder builder;
    // Port 0 lets the system pick a free port. The number is in port_ once BuildAndStart has
    // returned, so address() is usable as soon as the constructor is done.
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
    builder.RegisterCallbackGenericService(this);
    server_ = builder.BuildAndStart();
  }
  // Shutdown waits for the running calls to end. It must come before the members go: mutex_,
  // reply_ and the recorded request are declared after server_, so they are destroyed before it,
  // while an Exchange could still be using them.
  ~RawServer() override { server_->Shutdown(); }

  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The reply is not used up by a call: it answers every later one until it is replaced.
  void set_reply(Reply reply) {
    std::lock_guard lock(mutex_);
    reply_ = std::move(reply);
  }
  // The method path and request bytes of the last call.
  std::pair<std::string, std::string> last_request() {
    std::lock_guard lock(mutex_);
    return {method_, request_};
  }

  grpc::ServerGenericBidiReactor* CreateReactor(
      grpc::GenericCallbackServerContext* context) override {
    // No one here keeps the pointer: the Exchange deletes itself in OnDone.
    return new Exchange(this, context->method());
  }

 private:
  class Exchange : public grpc::ServerGenericBidiReactor {
   public:
    Exchange(RawServer* server, std::string method) : server_(server), method_(std::move(method)) {
      // The only read of the call. Its end arrives in OnReadDone, which drives the rest.
      StartRead(&request_);
    }
    void OnReadDone(bool ok) override {
      // The client closed its side or the call broke before a whole request came. Nothing is
      // recorded then.
      if (!ok) {
        Finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request"));
        return;
      }
      Reply reply;
      {
        // Request and reply are handled under one lock, and the reply is copied, so the answer can
        // be sent after the lock is released and a later set_reply doesn't change it.
        std::lock_guard lock(server_->mutex_);
        server_->method_ = method_;
        server_->request_ = byte_buffer_text(request_);
        reply = server_->reply_;
      }
      if (!reply.bytes) {
        Finish(reply.status);
        return;
      }
      grpc::Slice slice(*reply.bytes);
      // The buffer is a member because it has to stay alive until the write is over, which is
      // after this method returns.
      response_ = grpc::ByteBuffer(&slice, 1);
      StartWriteAndFinish(&response_, grpc::WriteOptions(), grpc::Status::OK);
    }
    // The last callback gRPC makes for a reactor, so nothing uses the object afterwards.
    void OnDone() override { delete this; }

   private:
    RawServer* server_;
    std::string method_;
    grpc::ByteBuffer request_;
    grpc::ByteBuffer response_;
  };

  int port_ = 0;
  std::unique_ptr<grpc::Server> server_;
  // Guards reply_, method_ and request_, which the test's thread and gRPC's callback threads
  // share.
  std::mutex mutex_;
  Reply reply_;
  std::string method_;
  std::string request_;
};

class QueryClientTest : public ::testing::Test {
 protected:
  // Declared before the client, which needs its address, and so destroyed after it.
  RawServer server_;
  QueryServiceClient client_{
      grpc::CreateChannel(server_.address(), grpc::InsecureChannelCredentials()),
      std::chrono::seconds(10)};
};

TEST_F(QueryClientTest, SendsRequestBytesAndDecodesTheResponse) {
  // Field 1 is the state, here 3, and field 3 the result set, whose field 1 is a column name.
  server_.set_reply({number(1, 3) + delimited(3, delimited(1, "h")), grpc::Status::OK});
  query::ClientRequest request;
  request.set_statement("match (n) return n;");
  request.set_batch_size(5);
  auto response = client_.query(request);
  ASSERT_TRUE(response) << response.error().message;
  EXPECT_EQ(response->state(), 3);
  EXPECT_EQ(response->result().header(0), "h");
  EXPECT_EQ(server_.last_request(),
            std::pair(std::string("/query.QueryService/Query"), request.SerializeAsString()));

  // The same field number means something else in a login response: field 1 holding 1 reads as
  // success.
  server_.set_reply({number(1, 1), grpc::Status::OK});
  query::LoginRequest login;
  login.set_user("u");
  auto logged_in = client_.login(login);
  ASSERT_TRUE(logged_in);
  EXPECT_TRUE(logged_in->success());
  EXPECT_EQ(server_.last_request(),
            std::pair(std::string("/query.QueryService/Login"), login.SerializeAsString()));

  server_.set_reply({std::string(), grpc::Status::OK});  // an empty message is a message
  auto logged_out = client_.logout(query::LogoutRequest());
  ASSERT_TRUE(logged_out);
  EXPECT_EQ(logged_out->status(), 0);
  EXPECT_EQ(server_.last_request().first, "/query.QueryService/Logout");
}

TEST_F(QueryClientTest, FailuresBecomeStatuses) {
  struct Case {
    std::string name;
    Reply reply;
    int code;
    std::string message;
  };
  // The first case fails in the client, although the server ended the call with OK. In the last
  // one OK without a message must become an error too.
  const std::vector<Case> cases = {
      {"malformed bytes",
       {delimited(2, "\xff"), grpc::Status::OK},
       grpc::StatusCode::INTERNAL,
       "failed to decode Protobuf message: ClientResponse.transaction_id: invalid string value: "
       "data is not UTF-8 encoded"},
      {"server status",
       {std::nullopt, grpc::Status(grpc::StatusCode::UNKNOWN, "SESSION_NOT_FOUND: s")},
       grpc::StatusCode::UNKNOWN,
       "SESSION_NOT_FOUND: s"},
      {"other server status",
       {std::nullopt, grpc::Status(grpc::StatusCode::RESOURCE_EXHAUSTED, "too much")},
       grpc::StatusCode::RESOURCE_EXHAUSTED,
       "too much"},
      {"no message",
       {std::nullopt, grpc::Status::OK},
       grpc::StatusCode::INTERNAL,
       "Missing response message."},
  };
  // All cases go through one client, so a failed call must also leave it fit for the next.
  for (const auto& c : cases) {
    server_.set_reply(c.reply);
    auto response = client_.query(query::ClientRequest());
    ASSERT_FALSE(response) << c.name;
    EXPECT_EQ(response.error().code, c.code) << c.name;
    EXPECT_EQ(response.error().message, c.message) << c.name;
  }
}

// A call started ahead is answered by finish_query, or dropped by cancel_query (or the client's
// end) without disturbing the calls that follow.
TEST_F(QueryClientTest, StartedCallsAreFinishedOrCancelled) {
  const std::string answer = number(1, 3);
  server_.set_reply({answer, grpc::Status::OK});
  query::ClientRequest request;
  request.set_statement("s");
  client_.start_query(request);
  EXPECT_TRUE(client_.query_open());
  QueryAnswer response;
  ASSERT_TRUE(client_.finish_query(response));
  EXPECT_EQ(response.response().state, 3);
  EXPECT_FALSE(client_.query_open());

  client_.start_query(request);
  client_.cancel_query();
  EXPECT_FALSE(client_.query_open());
  // A different state from the first reply: reading 2 below shows that the cancelled call's answer
  // of 3 was not taken for this one.
  server_.set_reply({number(1, 2), grpc::Status::OK});
  auto next = client_.query(request);
  ASSERT_TRUE(next) << next.error().message;
  EXPECT_EQ(next->state(), 2);

  QueryServiceClient leaving(
      grpc::CreateChannel(server_.address(), grpc::InsecureChannelCredentials()),
      std::chrono::seconds(10));
  // Left open on purpose: the client is destroyed at the end of the test body, while the server
  // still runs.
  leaving.start_query(request);
}

// A stop that comes between two calls still holds for the next one, until calls are resumed.
TEST_F(QueryClientTest, StoppedCallsFailAtOnceUntilResumed) {
  server_.set_reply({number(1, 3), grpc::Status::OK});
  query::ClientRequest request;
  request.set_statement("s");
  client_.stop_calls();
  client_.start_query(request);
  QueryAnswer response;
  const auto stopped = client_.finish_query(response);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().code, grpc::StatusCode::CANCELLED);
  // The fixture is new for each test, so an empty path means that no call has reached the server.
  EXPECT_EQ(server_.last_request().first, "");  // never sent

  client_.resume_calls();
  client_.start_query(request);
  ASSERT_TRUE(client_.finish_query(response));
  EXPECT_EQ(response.response().state, 3);
}

// A started call checks its answer as query decodes it: the same verdict and the same text.
TEST_F(QueryClientTest, StartedCallsRefuseWhatQueryRefuses) {
  query::ClientRequest request;
  // In turn: the state field sent as a string, a cell whose value stops after its key, and a
  // result set (key 0x1a is field 3, length-delimited) that announces 5 bytes and has none.
  for (const std::string& bad :
       {delimited(1, "x"), delimited(3, delimited(2, delimited(1, "\x0a"))),
        std::string("\x1a\x05")}) {
    server_.set_reply({bad, grpc::Status::OK});
    auto decoded = client_.query(request);
    ASSERT_FALSE(decoded);
    client_.start_query(request);
    QueryAnswer answer;
    auto finished = client_.finish_query(answer);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().code, grpc::StatusCode::INTERNAL);
    EXPECT_EQ(finished.error().message, decoded.error().message);
    // The refused answer must not show a result, even where the bytes began one.
    EXPECT_FALSE(answer.response().has_result);
  }
}

// A local port with nothing listening on it.
int closed_port() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  // Zeroed, so the port is 0 and bind picks a free one.
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  // Reads back the port that bind chose. The socket never listens, so connecting to that port is
  // refused.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TEST(QueryClient, UnreachableServerIsNotReady) {
  QueryServiceClient client(grpc::CreateChannel("127.0.0.1:" + std::to_string(closed_port()),
                                                grpc::InsecureChannelCredentials()),
                            std::chrono::seconds(10));
  auto response = client.logout(query::LogoutRequest());
  ASSERT_FALSE(response);
  // gRPC's own code for a failed connection is UNAVAILABLE; the client is expected to report
  // UNKNOWN with its own text.
  EXPECT_EQ(response.error().code, grpc::StatusCode::UNKNOWN);
  EXPECT_EQ(response.error().message, "Service was not ready: transport error");
}

}  // namespace
}  // namespace zembrova::protocol
