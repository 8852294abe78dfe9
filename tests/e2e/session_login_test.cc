// Login and logout as the console performs them, against the stand-in server.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

using nlohmann::json;

// Runs the console against scenario servers and checks how it opens and closes a session: the
// output, the exit code and the requests the server recorded. The scenario scripts the answers to
// login and logout, including refusals, missing ids, gRPC errors and answers delayed beyond the
// connect timeout. Tests that need a configuration file or a time limit of their own set up the
// directory themselves; the others go through run_console_on. Most outputs are compared unmasked,
// which works only because no statement is executed.
TEST(SessionLoginTest, LoginOutcomes) {
  struct Case {
    std::string name;
    json answer;
    std::vector<std::string> args;
    std::string after_connect;  // standard output after the connect line
    std::string err;
    int exit_code;
  };
  // What follows the connect line shows how far the login got. With success false nothing is
  // printed, and the error depends on whether a session id came along. With success true the
  // welcome line is printed before the ids are checked, so a missing id still leaves "Welcome to
  // Zembrova" on standard output, but no graph line.
  const std::vector<Case> cases = {
      {"accepted, configured graph name shown rather than the server's",
       {{"success", true}, {"session_id", "s1"}, {"graph_id", 7}, {"graph_name", "other"}},
       {"--graph-name", "social"},
       "Welcome to Zembrova\nCurrent Graph is: social\n",
       "",
       0},
      {"accepted, no graph name configured",
       {{"success", true}, {"session_id", "s1"}, {"graph_id", 7}, {"graph_name", "other"}},
       {},
       "Welcome to Zembrova\nCurrent Graph is: None\n",
       "",
       0},
      {"refused with a session id",
       {{"success", false}, {"session_id", "s2"}},
       {},
       "",
       "Error: AuthError(\"Authentication failed!\")\n",
       1},
      {"refused without a session id",
       {{"success", false}},
       {},
       "",
       "Error: GraphNotFound(\"Graph not found while login, please check your config file\")\n",
       1},
      {"accepted without a session id",
       {{"success", true}, {"graph_id", 7}},
       {},
       "Welcome to Zembrova\n",
       "Error: UnknownError(\"invalid session id...\")\n",
       1},
      {"accepted without a graph id",
       {{"success", true}, {"session_id", "s1"}},
       {},
       "Welcome to Zembrova\n",
       "Error: UnknownError(\"invalid instance id...\")\n",
       1},
      {"gRPC status",
       {{"error", {{"code", 14}, {"message", "server is down"}}}},
       {},
       "",
       "Error: GrpcStatusError(\"Code = 14, message = server is down\")\n",
       1},
      {"graph id sent length-delimited",
       {{"raw", "1a 00"}},
       {},
       "",
       "Error: GrpcStatusError(\"Code = 13, message = failed to decode Protobuf message: "
       "LoginResponse.graph_id: invalid wire type: LengthDelimited (expected Varint)\")\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The inner braces turn the answer into a list of one, the form "logins" takes in a scenario.
    const StandinServer server(json{{"logins", {c.answer}}}.dump());
    ASSERT_TRUE(server.ok()) << server.failure();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", ""});
    const ProcessResult run = run_console_on(server, args);
    EXPECT_EQ(run.out, "connect to db http://" + server.endpoint() + "\n" + c.after_connect);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.describe();
    // Only a session that was opened is closed.
    const auto logouts = server.requests("Logout");
    // The refused row that carries session id "s2" belongs to the other branch: an id alone does
    // not make a session that needs closing.
    if (c.exit_code == 0) {
      ASSERT_EQ(logouts.size(), 1u);
      // Compares the whole object, so the logout has to carry the id from the login answer and no
      // other field.
      EXPECT_EQ(logouts[0]["request"], json({{"session_id", "s1"}}));
    } else {
      EXPECT_TRUE(logouts.empty());
    }
  }
}

// The recorded request is compared as a whole JSON object, so a field that is missing and a field
// that should not be sent both fail. In the first row neither graph field is configured and
// neither may appear.
TEST(SessionLoginTest, LoginRequestCarriesConfiguredFields) {
  struct Case {
    std::vector<std::string> args;
    json request;
  };
  // 4294967295 is the largest unsigned 32-bit value; it has to arrive without wrapping or turning
  // negative.
  const std::vector<Case> cases = {
      {{}, {{"user", "root"}, {"password", "pw"}, {"login_flag", true}}},
      // A graph id of 0 is still sent, since it is configured.
      {{"--graph-id", "0"},
       {{"user", "root"}, {"password", "pw"}, {"graph_id", 0}, {"login_flag", true}}},
      {{"--graph-id", "4294967295", "--graph-name", ""},
       {{"user", "root"},
        {"password", "pw"},
        {"graph_id", 4294967295u},
        {"graph_name", ""},
        {"login_flag", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json(c.args).dump());
    const StandinServer server("{}");
    ASSERT_TRUE(server.ok()) << server.failure();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", ""});
    const ProcessResult run = run_console_on(server, args);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const auto logins = server.requests("Login");
    // Stops the case here if no login was recorded, since logins[0] would then be out of range.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["request"], c.request);
  }
}

// Expected texts were produced independently with the OpenSSL command line (AES-256-CBC, key =
// SHA-256 of the magic key, zero IV, Base64).
TEST(SessionLoginTest, PasswordIsEncryptedWithTheMagicKey) {
  struct Case {
    std::string password;
    // Holds a complete configuration line rather than just the key, so that a case can also leave
    // the setting out altogether.
    std::string magic_key_line;
    std::string sent;
  };
  // The two lengths sit on either side of the AES block size of 16. Fifteen bytes plus one byte of
  // padding fill one block, which Base64 writes in 24 characters. Sixteen bytes leave no room for
  // padding, so a second block follows: 32 bytes, 44 characters.
  const std::vector<Case> cases = {
      {"fifteen-bytes!!", "magic_key = \"magic\"\n", "A8xp6gAbBVtPL02fp1lotg=="},
      {"sixteen-bytes!!!", "magic_key = \"magic\"\n",
       "6xZLFUwIOmalEa/64Zvh4QEJs+wG6dtbh43tQrlPMGk="},
      {"", "magic_key = \"magic\"\n", "HrHVBbdVwkA4fapkYD7BOg=="},
      {"plain", "magic_key = \"\"\n", "plain"},
      {"plain", "", "plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password + " / " + c.magic_key_line);
    const StandinServer server("{}");
    ASSERT_TRUE(server.ok()) << server.failure();
    const TempDir dir;
    dir.write_file("config/client_config.toml", "user = \"root\"\npassword = \"" + c.password +
                                                    "\"\nendpoint = \"" + server.endpoint() +
                                                    "\"\nbatch_size = 10\n" + c.magic_key_line);
    // run_console_on would not do here: it passes its own -p and uses an empty directory, so the
    // file with the password and the key would not be seen.
    const ProcessResult run = run_console_in(dir, {"-q", ""});
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    const auto logins = server.requests("Login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["request"].value("password", ""), c.sent);
  }
}

// The endpoint comes from a server that did run and was then stopped, so the address is well
// formed but nobody listens on it any more.
TEST(SessionLoginTest, ServerNotRunningFailsWithTransportError) {
  std::string endpoint;
  {
    StandinServer server("{}");
    ASSERT_TRUE(server.ok()) << server.failure();
    // Copied before the block ends, because the server object is gone by the time the console is
    // started.
    endpoint = server.endpoint();
    server.stop();
  }
  const TempDir dir;
  // A refused connection must fail at once; the timeout is long enough for the test's own limit to
  // catch a console that waits it out.
  ProcessOptions options;
  options.working_directory = dir.path().string();
  // With a connect timeout of 120 seconds, a console that waited would be stopped at 30 and
  // reported as timed out.
  options.timeout = std::chrono::seconds(30);
  const ProcessResult run = run_process(
      ZEMBROVA_CLIENT_BINARY,
      {"-u", "root", "-p", "pw", "-e", endpoint, "--connect-timeout", "120", "-q", "x"}, options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.out, "connect to db http://" + endpoint + "\n");
  EXPECT_EQ(run.err, "Error: GrpcTransportError(\"gRPC error: transport error\")\n");
  EXPECT_EQ(run.exit_code, 1) << run.describe();
}

// The space makes the endpoint an invalid URI. The connect line is printed before the endpoint is
// checked and repeats it as given. No server is needed, since no connection is attempted.
TEST(SessionLoginTest, EndpointThatIsNoUriFailsWithInvalidUri) {
  const TempDir dir;
  const ProcessResult run =
      run_console_in(dir, {"-u", "root", "-p", "pw", "-e", "bad host:1", "-q", "x"});
  EXPECT_EQ(run.out, "connect to db http://bad host:1\n");
  EXPECT_EQ(run.err, "Error: GrpcTransportError(\"gRPC error: invalid URI\")\n");
  EXPECT_EQ(run.exit_code, 1) << run.describe();
}

// The logout call itself is answered; it is the status 5 inside the answer that reports the
// failure. Neither output stream mentions it and the exit code stays 0. The text ";" holds no
// statement, so logout directly follows login.
TEST(SessionLoginTest, FailedLogoutIsIgnoredAtTheEndOfARun) {
  const StandinServer server(R"({"logouts": [{"status": 5, "msg": "cannot close"}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"-q", ";"});
  EXPECT_EQ(run.out, welcome_lines(server));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  EXPECT_EQ(server.requests("Logout").size(), 1u);
}

// Runs the console on the server with a connect timeout of two seconds, HOME in `dir`, and a test
// limit far beyond that timeout, so that a console waiting for ever shows up as timed out.
ProcessResult run_with_short_timeout(const StandinServer& server, const TempDir& dir,
                                     const std::vector<std::string>& args) {
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"HOME", dir.path().string()}};
  options.stdin_text = "";
  // Lies between the two-second connect timeout and the ten-minute delays of the scenarios: the
  // console has ample time to give up, but cannot pass by waiting for the answer.
  options.timeout = std::chrono::seconds(40);
  std::vector<std::string> all = {
      "-u", "root", "-p", "pw", "-e", server.endpoint(), "--connect-timeout", "2"};
  all.insert(all.end(), args.begin(), args.end());
  return run_process(ZEMBROVA_CLIENT_BINARY, all, options);
}

// The scripted answer would be a valid login, so only its delay can make the run fail. The error
// is the same as for a server that is not running.
TEST(SessionLoginTest, UnansweredLoginEndsWithTheConnectTimeout) {
  // The server accepts the connection and the call but answers only after ten minutes.
  const StandinServer server(R"({"logins": [{"success": true, "session_id": "s1", "graph_id": 1,
                                             "delay_ms": 600000}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  const ProcessResult run = run_with_short_timeout(server, dir, {"-q", ";"});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.out, "connect to db http://" + server.endpoint() + "\n");
  EXPECT_EQ(run.err, "Error: GrpcTransportError(\"gRPC error: transport error\")\n");
  EXPECT_EQ(run.exit_code, 1) << run.describe();
  // The call is on record although it was never answered in time, which shows that the console did
  // connect and send its login.
  EXPECT_EQ(server.requests("Login").size(), 1u);
}

// A logout that gets no answer may delay the end of a run but not change its result: no error
// text, exit code 0. All three ways of ending a run are tried on one server.
TEST(SessionLoginTest, UnansweredLogoutEndsTheRunAfterTheConnectTimeout) {
  const StandinServer server(R"({"logouts": [{"status": 0, "delay_ms": 600000}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  const std::string empty_file = dir.write_file("empty.zql", "").string();
  struct Case {
    std::string mode;
    std::vector<std::string> args;
    std::string out_after_login;
  };
  // Without -q or -f the console is interactive and prints its prompt, which stays at the end of
  // the output with no line break after it.
  const std::vector<Case> cases = {
      {"statement text", {"-q", ";"}, ""},
      {"statement file", {"-f", empty_file}, ""},
      {"end of interactive input", {}, "root@zembrova [1]> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProcessResult run = run_with_short_timeout(server, dir, c.args);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.out, welcome_lines(server) + c.out_after_login);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.describe();
  }
  // One logout per run, three in all. Without this count, a console that skipped the logout would
  // pass the checks above.
  EXPECT_EQ(server.requests("Logout").size(), cases.size());
}

}  // namespace
}  // namespace zembrova::testing
