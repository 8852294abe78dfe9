// The statement parameters on the wire: every request of every statement carries them in its
// `params`, from the settings file and the environment (over the file), values unchanged; none
// set, the map stays empty; one that cannot be sent stops the run before any connection.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

// Two batches, so that the statement takes two Query calls.
constexpr std::string_view kTwoBatches = R"({"statements": [{"statement": "RETURN $x", "batches": [
  {"state": 1, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}},
  {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 2}]}]}}]}]})";

ProcessResult run_with(const TempDir& dir, std::map<std::string, std::optional<std::string>> env,
                       std::vector<std::string> args) {
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = std::move(env);
  return run_process(ZEMBROVA_CLIENT_BINARY, args, options);
}

std::string login_keys(const StandinServer& server) {
  return "user = 'root'\npassword = 'pw'\nbatch_size = 1\nendpoint = '" + server.endpoint() + "'\n";
}

// The file's values as text, the environment's over them name by name, sent in every call of the
// statement and never in its text: quotes, a line feed and non-ASCII text arrive as they are.
TEST(ParamsTest, FromTheFileAndTheEnvironmentInEveryRequest) {
  const StandinServer server(kTwoBatches);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  dir.write_file("config/client_config.toml",
                 login_keys(server) +
                     "[params]\nx = 'file'\nlimit = 10\nflag = true\nratio = 0.25\n"
                     "tricky = \"it's \\\"quoted\\\"\\nnext line ünï 中\"\n");
  const ProcessResult run = run_with(
      dir, {{"ZEMBROVA_PARAM_x", "env"}, {"ZEMBROVA_PARAM_empty", ""}}, {"-q", "RETURN $x"});
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  const nlohmann::json expected = {
      {"x", "env"},      {"limit", "10"}, {"flag", "true"},
      {"ratio", "0.25"}, {"empty", ""},   {"tricky", "it's \"quoted\"\nnext line ünï 中"}};
  const std::vector<nlohmann::json> queries = server.requests("Query");
  ASSERT_EQ(queries.size(), 2u);
  for (const nlohmann::json& query : queries) {
    EXPECT_EQ(query["request"]["params"], expected) << query;
    EXPECT_EQ(query["request"]["statement"], "RETURN $x") << query;
  }
  // The login carries none of them.
  for (const nlohmann::json& login : server.requests("Login")) {
    EXPECT_EQ(login.dump().find("quoted"), std::string::npos) << login;
  }
}

// Without parameters the request has no params field: its bytes are those of a request without
// the map (the other wire tests check them whole).
TEST(ParamsTest, NoneSetSendsNoMap) {
  const StandinServer server(kTwoBatches);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"-q", "RETURN $x"});
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  const std::vector<nlohmann::json> queries = server.requests("Query");
  ASSERT_EQ(queries.size(), 2u);
  for (const nlohmann::json& query : queries) {
    EXPECT_FALSE(query["request"].contains("params")) << query;
  }
}

// A parameter that cannot be sent ends the run with status 1 and one line naming it, before any
// connection is made.
TEST(ParamsTest, OneThatCannotBeSentStopsBeforeConnecting) {
  const StandinServer server(kTwoBatches);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir dir;
  const std::string file =
      dir.write_file("config/client_config.toml", login_keys(server) + "[params]\n'bad name' = 1\n")
          .string();
  // A value over 1 MiB from a file: a variable that long cannot be passed to a program.
  const std::string huge = dir.write_file("huge.toml", login_keys(server) + "[params]\nhuge = '" +
                                                           std::string((1 << 20) + 1, 'v') + "'\n")
                               .string();
  const std::string rule = " (1 to 64 letters, digits and _, not starting with a digit)\n";
  struct Case {
    std::map<std::string, std::optional<std::string>> env;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{},
       "params.bad name in ./config/client_config.toml: invalid parameter name \"bad name\"" +
           rule},
      {{{"ZEMBROVA_PARAM_2x", "v"}}, "ZEMBROVA_PARAM_2x: invalid parameter name \"2x\"" + rule},
      {{{"ZEMBROVA_CONFIG", huge}},
       "params.huge in " + huge +
           ": parameter huge: the value is longer than 1 MiB "
           "(1048577 bytes)\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = run_with(dir, c.env, {"-q", "RETURN $x"});
    EXPECT_EQ(run.exit_code, 1) << run.describe();
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace zembrova::testing
