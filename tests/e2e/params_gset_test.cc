// \gset in the interactive console with the extras on: the one row of a result stored as
// statement parameters with the texts the table shows, after the statement it ends or alone for
// the last result; the results it refuses set nothing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::ProcessResult;
using testing::screen_of;
using testing::StandinServer;

using GsetTest = ExtrasConsole;

// Canned answers chosen by the statement's text. The named patterns end in ;? because \gset on a
// statement's own line or after an unfinished one sends it without a semicolon, while a finished
// statement keeps its own. The last pattern answers anything else with one row, x = 1. The two
// rows of "two" come in separate batches, so the row count has to span the whole result. The raw
// string needs its json delimiter: the )" in "count(*)" would end a plain R"( literal.
constexpr std::string_view kScenario = R"json({"statements": [
  {"pattern": "one;?", "batches": [
    {"state": 3, "data": [["name", "d", "j"], [
      [[{"String": "it's \"Ann\"\nü"}, {"BigDecimal": "12345678901234567890.5"},
        {"Json": "{\"b\": [1, 2.5], \"a\": null}"}], 0],
      [[{"Vector": []}, {"Vector": []}], 0]]]}]},
  {"pattern": "two;?", "batches": [
    {"state": 1, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}},
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 2}]}]}}]},
  {"pattern": "none;?", "batches": [{"state": 3, "result": {"header": ["x"], "row": []}}]},
  {"pattern": "bad;?", "batches": [
    {"state": 3, "result": {"header": ["ok", "count(*)"], "row": [
      {"value": [{"ValueI32": 1}, {"ValueI32": 2}]}]}}]},
  {"pattern": "nope;?", "batches": [{"error": {"code": 3, "message": "no such thing"}}]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})json";

// One piped session runs every case in turn, and what \gset stored is judged mainly by the params
// that later Query requests carry.
TEST_F(GsetTest, StoresTheOneRowOfAResult) {
  StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result = run_piped(server,
                                         "one \\gset p_\n"
                                         "RETURN 1;\n"
                                         "two;\n\\gset\n"
                                         "none;\n\\gset\n"
                                         "bad;\n\\gset\n"
                                         "nope;\n\\gset\n"
                                         "\\gset a b\n"
                                         "RETURN\n2\n\\gset q_\n"
                                         "RETURN 3;\n"
                                         "\\set\n"
                                         "quit\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  const std::vector<nlohmann::json> queries = server.requests("Query");
  // Seven statements take one Query each and "two" takes one per batch, which makes nine. The
  // indexes below rely on this: 2 and 3 are both "two", 7 is the statement over two lines.
  ASSERT_EQ(queries.size(), 9u);
  EXPECT_EQ(queries[0]["request"]["statement"], "one");
  // The values are stored once the result is in, so the statement that yields them does not carry
  // them itself.
  EXPECT_FALSE(queries[0]["request"].contains("params"));
  // The prefix p_ goes before each column name. The decimal has 21 digits, more than a double can
  // hold, and the JSON keeps b before a and loses only its spaces.
  const nlohmann::json first = {{"p_name", "it's \"Ann\"\nü"},
                                {"p_d", "12345678901234567890.5"},
                                {"p_j", "{\"b\":[1,2.5],\"a\":null}"}};
  EXPECT_EQ(queries[1]["request"]["params"], first);
  // The refused results changed nothing.
  for (std::size_t i = 2; i < 7; ++i) EXPECT_EQ(queries[i]["request"]["params"], first) << i;
  EXPECT_EQ(queries[7]["request"]["statement"], "RETURN\n2");
  nlohmann::json then = first;
  // A later \gset adds to the stored parameters: q_ and the column x give q_x, and the p_ ones
  // stay.
  then["q_x"] = "1";
  EXPECT_EQ(queries[8]["request"]["params"], then);
  // The texts are those the table showed.
  const std::string out = screen_of(result.out);
  EXPECT_NE(out.find("12345678901234567890.5"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"b\":[1,2.5],\"a\":null}"), std::string::npos) << out;
  EXPECT_NE(out.find("p_d = \"12345678901234567890.5\"  (\\gset)\n"), std::string::npos) << out;
  // Comparing the whole text fixes the order of the refusals and shows that the accepted \gset
  // lines write nothing here.
  EXPECT_EQ(result.err,
            "\\gset: the result has 2 rows, not one; nothing is set\n"
            "\\gset: the result has no row; nothing is set\n"
            "\\gset: invalid parameter name \"count(*)\" (1 to 64 letters, digits and _, not "
            "starting with a digit); nothing is set\n"
            "\\gset: the last statement gave no whole result; nothing is set\n"
            "\\gset: expects one prefix, not \"a b\"\n");
}

}  // namespace
}  // namespace zembrova
