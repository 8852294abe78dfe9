/*
 * Runs the client's login and logout against a StandinServer, whose JSON script sets its answers
 * and whose requests() gives back the calls it received. A login takes a configuration and a pair
 * of output streams and gives a Session. Later calls work from that Session: logout takes its stub
 * and session_id, and a new login takes its config and endpoint_index. Where a refused connection
 * is needed, the tests use the endpoint of a server that has already been destroyed.
 */
#include "client/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/standin.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using testing::StandinServer;

ClientConfig config_for(const std::string& endpoint) {
  ClientConfig config;
  config.user = "root";
  config.password = "pw";
  config.endpoint = endpoint;
  config.batch_size = -5;
  return config;
}

TEST(SessionTest, LoginFillsTheSession) {
  // 4294967295 is the largest unsigned 32-bit value, so a graph id passed through a signed 32-bit
  // type would not compare equal below.
  const StandinServer server(
      R"({"logins": [{"success": true, "session_id": "s9", "graph_id": 4294967295}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const Result<Session> session =
      login_with_config(config_for(server.endpoint()), {stdout, stderr});
  ASSERT_TRUE(session) << session.error().debug();
  EXPECT_NE(session->stub, nullptr);
  EXPECT_EQ(session->session_id, "s9");
  EXPECT_EQ(session->user, "root");
  EXPECT_EQ(session->graph_id, 4294967295u);
  EXPECT_EQ(session->batch_size, -5);
  EXPECT_EQ(session->config, config_for(server.endpoint()));
}

// A new login takes the configuration the session logged in with (this test program stores
// none for the process) and starts at the endpoint the session is on.
TEST(SessionTest, ALoginAgainFromTheSessionsConfigurationStartsAtItsEndpoint) {
  // Filled inside the inner scope and used after it: the server ends with the scope, which leaves
  // an endpoint where nothing listens.
  std::string gone;
  {
    const StandinServer server("{}");
    ASSERT_TRUE(server.ok()) << server.failure();
    gone = server.endpoint();
  }
  const StandinServer server(R"({"logins": [
    {"success": true, "session_id": "s1", "graph_id": 1},
    {"success": true, "session_id": "s2", "graph_id": 2}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  ClientConfig config = config_for(gone);
  // Endpoints are counted from the main one, so gone has index 0 and this fallback index 1.
  config.fallback_endpoints = {server.endpoint()};
  const testing::TempDir dir;
  // One file serves as both streams, which keeps progress and failure lines in the order they were
  // written.
  std::FILE* const lines = std::fopen((dir.path() / "lines").c_str(), "w");
  ASSERT_NE(lines, nullptr);
  const Result<Session> first = login_with_config(config, {lines, lines});
  // Starting at index 1 skips gone, so the expected output has one failed attempt and not two. If
  // the first login failed, its error is passed on and first is not dereferenced.
  const Result<Session> again =
      first ? login_with_config(first->config, {lines, lines}, first->endpoint_index)
            : tl::unexpected(first.error());
  // Closing flushes the buffered lines, so it has to come before read_file. Done ahead of the
  // assertions, it also happens when one of them ends the test.
  std::fclose(lines);

  ASSERT_TRUE(again) << again.error().debug();
  EXPECT_EQ(first->endpoint_index, 1u);
  EXPECT_EQ(again->session_id, "s2");
  EXPECT_EQ(again->graph_id, 2u);
  EXPECT_EQ(again->endpoint_index, 1u);
  EXPECT_EQ(again->config, config);
  const std::string welcome = "Welcome to Zembrova\nCurrent Graph is: None\n";
  EXPECT_EQ(dir.read_file("lines"),
            "connect to db http://" + gone + "\ncould not log in at " + gone +
                ": gRPC error: transport error; trying the next endpoint\nconnect to db http://" +
                server.endpoint() + "\n" + welcome + "connect to db http://" + server.endpoint() +
                "\n" + welcome);
}

TEST(SessionTest, LogoutOutcomes) {
  struct Case {
    std::string answer;
    std::optional<std::string> error_debug;
  };
  // An answer without a status counts as success, and a message beside status 0 is ignored. Any
  // other status shown gives FailToCloseSession with the message, empty if there is none, while an
  // RPC error keeps its code.
  const Case cases[] = {
      {R"({})", std::nullopt},
      {R"({"status": 0, "msg": "closed anyway"})", std::nullopt},
      {R"({"status": 5, "msg": "cannot close"})", R"(FailToCloseSession("cannot close"))"},
      {R"({"status": -1})", R"(FailToCloseSession(""))"},
      {R"({"error": {"code": 5, "message": "no such session"}})",
       R"(GrpcStatusError("Code = 5, message = no such session"))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The script sets no logins, so the login gets the server's own default answer, whose session
    // id is the standin-session expected below.
    const StandinServer server(R"({"logouts": [)" + c.answer + "]}");
    ASSERT_TRUE(server.ok()) << server.failure();
    Result<Session> session = login_with_config(config_for(server.endpoint()), {stdout, stderr});
    ASSERT_TRUE(session) << session.error().debug();
    const Status closed = logout(*session->stub, session->session_id);
    if (c.error_debug) {
      ASSERT_FALSE(closed);
      EXPECT_EQ(closed.error().debug(), *c.error_debug);
    } else {
      EXPECT_TRUE(closed) << closed.error().debug();
    }
    const auto logouts = server.requests("Logout");
    // One request even after a failed logout: it is not tried again.
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0]["request"].value("session_id", ""), "standin-session");
  }
}

TEST(SessionTest, RefusedConnectionFailsWithoutWaitingForTheTimeout) {
  std::string endpoint;
  {
    StandinServer server("{}");
    ASSERT_TRUE(server.ok()) << server.failure();
    endpoint = server.endpoint();
  }
  ClientConfig config = config_for(endpoint);
  // Three times the bound checked at the end, so waiting out the timeout could not pass.
  config.connect_timeout = 60;
  const auto start = std::chrono::steady_clock::now();
  const Result<Session> session = login_with_config(config, {stdout, stderr});
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().debug(), R"(GrpcTransportError("gRPC error: transport error"))");
  // Far below the configured timeout: the refusal itself ended the wait.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(SessionTest, ZeroTimeoutGivesUpWithoutConnecting) {
  const StandinServer server("{}");
  ASSERT_TRUE(server.ok()) << server.failure();
  ClientConfig config = config_for(server.endpoint());
  config.connect_timeout = 0;
  const Result<Session> session = login_with_config(config, {stdout, stderr});
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().debug(), R"(GrpcTransportError("gRPC error: transport error"))");
  // The error equals that of a refused connection, so the empty request list is what shows that a
  // live server got no login.
  EXPECT_TRUE(server.requests("Login").empty());
}

}  // namespace
}  // namespace zembrova
