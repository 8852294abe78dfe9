// The statement parameters in the interactive console and in the files it runs, with the
// extras on: \set over the settings file and the environment for the rest of the session (its
// procedures and a new login too), \unset, the listing with where each came from, and the
// parameter lines of -f and \i files.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/extras_console.h"
#include "e2e/session_harness.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::kExtrasScenario;
using testing::ProcessResult;
using testing::screen_of;
using testing::StandinServer;

using ParamsConsoleTest = ExtrasConsole;

// "LOST;" loses the session once; every other statement answers a one-cell table.
constexpr std::string_view kScenario = R"({"statements": [
  {"statement": "LOST;", "executions": [
    [{"error": {"code": 2, "message": "Session not found."}}],
    [{"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

// Each Query's statement with the parameters it carried (null: none).
std::vector<std::pair<std::string, nlohmann::json>> sent(const StandinServer& server) {
  std::vector<std::pair<std::string, nlohmann::json>> queries;
  for (const nlohmann::json& query : server.requests("Query")) {
    const nlohmann::json& request = query["request"];
    queries.emplace_back(request.value("statement", ""),
                         request.contains("params") ? request["params"] : nlohmann::json());
  }
  return queries;
}

TEST_F(ParamsConsoleTest, SetOverTheFileAndTheEnvironmentForTheWholeSession) {
  StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.write_file("config/client_config.toml", "[params]\na = 'file'\nc = 'file'\n");
  env_["ZEMBROVA_PARAM_a"] = "env";
  const ProcessResult result = run_piped(server,
                                         "\\set\n"
                                         "\\set b typed  value  \n"
                                         "\\set a over\n"
                                         "RETURN 1;\n"
                                         "\\conninfo\n"
                                         "\\set\n"
                                         "\\unset a\n"
                                         "\\unset c\n"
                                         "RETURN 2;\n"
                                         "\\set 1x bad\n"
                                         "\\unset\n"
                                         "create proc p begin\nreturn 3; return 4;\n"
                                         "call proc p;\n"
                                         "LOST;\n"
                                         "quit\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  const nlohmann::json all = {{"a", "over"}, {"b", "typed  value  "}, {"c", "file"}};
  const nlohmann::json typed = {{"b", "typed  value  "}};
  EXPECT_EQ(sent(server), (std::vector<std::pair<std::string, nlohmann::json>>{{"RETURN 1;", all},
                                                                               {"RETURN 2;", typed},
                                                                               {"return 3", typed},
                                                                               {"return 4", typed},
                                                                               {"LOST;", typed},
                                                                               {"LOST;", typed}}));
  EXPECT_EQ(server.requests("Login").size(), 2u);
  const std::string file = "./config/client_config.toml";
  const std::string out = screen_of(result.out);
  EXPECT_NE(out.find("a = \"env\"  (ZEMBROVA_PARAM_a)\nc = \"file\"  (params.c in " + file + ")\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("session: standin-session\nparameters: 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("a = \"over\"  (\\set)\nb = \"typed  value  \"  (\\set)\n"
                     "c = \"file\"  (params.c in " +
                     file + ")\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(result.err,
            "\\set: invalid parameter name \"1x\" (1 to 64 letters, digits and _, not starting "
            "with a digit)\n\\unset: expects a parameter name\n");
}

// Without any parameter the listing says so, and the statements carry no map.
TEST_F(ParamsConsoleTest, NoneSet) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result = run_piped(server, "\\set\nRETURN 1;\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_NE(result.out.find("no parameters are set\n"), std::string::npos) << result.out;
  EXPECT_EQ(sent(server),
            (std::vector<std::pair<std::string, nlohmann::json>>{{"RETURN 1;", nullptr}}));
}

// In a -f file with the extras on, a line that starts with \set or \unset changes the parameters
// of the statements after it; a refused one stops the run with status 1. Without the extras the
// line is statement text as ever.
TEST_F(ParamsConsoleTest, ParameterLinesOfAStatementFile) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.write_file("run.zql",
                   "\\set x 1\nRETURN 1;\n\\set\n  \\set x it's \"2\"\nRETURN 2;\n\\unset x\n"
                   "RETURN 3;\n\\set 9 bad\nRETURN 4;\n");
  const ProcessResult result = run_piped(server, "", {"-f", "run.zql"});
  EXPECT_EQ(result.exit_code, 1) << result.describe();
  EXPECT_EQ(
      sent(server),
      (std::vector<std::pair<std::string, nlohmann::json>>{
          {"RETURN 1", {{"x", "1"}}}, {"RETURN 2", {{"x", "it's \"2\""}}}, {"RETURN 3", nullptr}}));
  EXPECT_NE(result.out.find("\nx = \"1\"  (\\set)\nstart executing statement: RETURN 2\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.err,
            "Error: BadKey(\"\\\\set: invalid parameter name \\\"9\\\" (1 to 64 letters, "
            "digits and _, not starting with a digit)\")\n");

  StandinServer plain(kExtrasScenario);
  ASSERT_TRUE(plain.ok()) << plain.failure();
  const testing::TempDir dir;
  dir.write_file("plain.zql", "\\set x 1\nRETURN 1;\n");
  const ProcessResult off = testing::run_console_in(
      dir, {"-u", "root", "-p", "pw", "-e", plain.endpoint(), "-f", "plain.zql"});
  EXPECT_EQ(off.exit_code, 0) << off.describe();
  EXPECT_EQ(
      sent(plain),
      (std::vector<std::pair<std::string, nlohmann::json>>{{"\\set x 1\nRETURN 1", nullptr}}));
}

// A \i file's parameter lines change the session's parameters, which stay after it.
TEST_F(ParamsConsoleTest, ParameterLinesOfAnIncludedFile) {
  StandinServer server(kExtrasScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  home_.write_file("set.zql", "\\set y 5\nRETURN 5;\n\\set -bad\nRETURN 6;\n");
  const ProcessResult result = run_piped(server, "\\i set.zql\nRETURN 7;\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(sent(server), (std::vector<std::pair<std::string, nlohmann::json>>{
                              {"RETURN 5", {{"y", "5"}}}, {"RETURN 7;", {{"y", "5"}}}}));
  EXPECT_EQ(result.err,
            "\\set: invalid parameter name \"-bad\" (1 to 64 letters, digits and _, not "
            "starting with a digit)\n");
}

}  // namespace
}  // namespace zembrova
