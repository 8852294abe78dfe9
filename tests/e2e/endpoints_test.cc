// Several endpoints: the login tries them in turn, and a new login after a lost session starts
// with the endpoint in use.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

using nlohmann::json;

// A loopback port that is bound but not listening, for as long as this object lives: a
// connection to it is refused, and no other server can take the port meanwhile.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      endpoint_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    }
  }
  ~RefusingPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  const std::string& endpoint() const { return endpoint_; }

 private:
  int fd_;
  std::string endpoint_;
};

constexpr std::string_view kStatement = R"({"statements": [{"statement": "RETURN 1", "batches": [
  {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

std::string connect_line(const std::string& endpoint) {
  return "connect to db http://" + endpoint + "\n";
}

std::string moving_on(const std::string& endpoint, const std::string& reason) {
  return "could not log in at " + endpoint + ": " + reason + "; trying the next endpoint\n";
}

ProcessResult run_with_endpoints(const std::string& endpoints) {
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_ENDPOINTS", endpoints}};
  return run_process(ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-p", "pw", "-q", "RETURN 1"}, options);
}

// A node that cannot be reached or answers that it is unavailable is passed over; one that
// answers with a refusal ends the login, as it would on every node.
TEST(EndpointsTest, TheLoginMovesOnOnlyFromNodesThatDoNotAnswer) {
  const RefusingPort stopped;
  ASSERT_FALSE(stopped.endpoint().empty());
  const std::string refused_message = "gRPC error: transport error";
  struct Case {
    std::string name;
    std::optional<json> first_login;  // nullopt: the first node is stopped
    bool second_used;
    int exit_code;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"first stopped", std::nullopt, true, 0, moving_on(stopped.endpoint(), refused_message)},
      {"first unavailable", json{{"error", {{"code", 14}, {"message", "draining"}}}}, true, 0,
       "FIRST"},
      {"first refuses the user", json{{"success", false}, {"session_id", "s"}}, false, 1,
       "Error: AuthError(\"Authentication failed!\")\n"},
      {"first denies permission", json{{"error", {{"code", 7}, {"message", "denied"}}}}, false, 1,
       "Error: GrpcStatusError(\"Code = 7, message = denied\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json first_scenario = json::parse(kStatement);
    if (c.first_login) first_scenario["logins"] = json::array({*c.first_login});
    const StandinServer first(first_scenario.dump());
    const StandinServer second(kStatement);
    ASSERT_TRUE(first.ok() && second.ok()) << first.failure() << second.failure();
    const std::string first_endpoint = c.first_login ? first.endpoint() : stopped.endpoint();
    const ProcessResult result = run_with_endpoints(first_endpoint + "," + second.endpoint());
    EXPECT_EQ(result.exit_code, c.exit_code) << result.describe();
    const std::string expected_err =
        c.err == "FIRST" ? moving_on(first_endpoint, "Code = 14, message = draining") : c.err;
    EXPECT_EQ(result.err, expected_err);
    std::string connects = connect_line(first_endpoint);
    if (c.second_used) connects += connect_line(second.endpoint()) + "Welcome to Zembrova\n";
    EXPECT_TRUE(result.out.starts_with(connects)) << result.out;
    EXPECT_EQ(second.requests("Login").size(), c.second_used ? 1u : 0u);
    EXPECT_EQ(second.requests("Query").size(), c.second_used ? 1u : 0u);
  }
}

// With every node stopped, the last one's failure ends the run as a failed login does.
TEST(EndpointsTest, EveryNodeStoppedEndsWithTheLastFailure) {
  const RefusingPort one;
  const RefusingPort two;
  ASSERT_FALSE(one.endpoint().empty() || two.endpoint().empty());
  const ProcessResult result = run_with_endpoints(one.endpoint() + "," + two.endpoint());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.out, connect_line(one.endpoint()) + connect_line(two.endpoint()));
  EXPECT_EQ(result.err, moving_on(one.endpoint(), "gRPC error: transport error") +
                            "Error: GrpcTransportError(\"gRPC error: transport error\")\n");
}

// After a lost session the new login starts with the node in use; when that node no longer
// answers, the next one in the list takes the session, and the statement runs there.
TEST(EndpointsTest, ANewLoginAfterALostSessionStartsWithTheNodeInUse) {
  const StandinServer first(R"({
    "logins": [{"success": true, "session_id": "s1", "graph_id": 1},
               {"error": {"code": 14, "message": "gone"}}],
    "statements": [{"statement": "LOST;", "batches": [
      {"error": {"code": 2, "message": "Session not found."}}]}]})");
  const StandinServer second(R"({
    "logins": [{"success": true, "session_id": "s2", "graph_id": 2}],
    "statements": [{"statement": "LOST;", "batches": [
      {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})");
  ASSERT_TRUE(first.ok() && second.ok()) << first.failure() << second.failure();
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_ENDPOINTS", first.endpoint() + "," + second.endpoint()},
                 {"HOME", dir.path().string()}};
  options.stdin_text = "LOST;\nquit\n";
  const ProcessResult result =
      run_process(ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-p", "pw"}, options);
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.err, moving_on(first.endpoint(), "Code = 14, message = gone"));
  EXPECT_EQ(first.requests("Login").size(), 2u);
  EXPECT_EQ(second.requests("Login").size(), 1u);
  ASSERT_EQ(second.requests("Query").size(), 1u);
  EXPECT_EQ(second.requests("Query")[0]["request"]["session_id"], "s2");
  ASSERT_EQ(second.requests("Logout").size(), 1u);
  EXPECT_NE(result.out.find("try again...\n" + connect_line(first.endpoint()) +
                            connect_line(second.endpoint()) + "Welcome to Zembrova\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace zembrova::testing
