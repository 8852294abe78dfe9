#include "client/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/standin.h"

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
  const StandinServer server(
      R"({"logins": [{"success": true, "session_id": "s9", "graph_id": 4294967295}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const Result<Session> session = login_with_config(config_for(server.endpoint()), {stdout, stderr});
  ASSERT_TRUE(session) << session.error().debug();
  EXPECT_NE(session->stub, nullptr);
  EXPECT_EQ(session->session_id, "s9");
  EXPECT_EQ(session->user, "root");
  EXPECT_EQ(session->graph_id, 4294967295u);
  EXPECT_EQ(session->batch_size, -5);
}

TEST(SessionTest, LogoutOutcomes) {
  struct Case {
    std::string answer;
    std::optional<std::string> error_debug;
  };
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
  EXPECT_TRUE(server.requests("Login").empty());
}

}  // namespace
}  // namespace zembrova
