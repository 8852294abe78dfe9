// How the console runs one statement: batches, label rows, totals, failures, and the requests.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "client/batch_fetcher.h"
#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

using nlohmann::json;

// A scenario in which the statement "q" is answered by `batches`.
std::string scenario_for_q(const json& batches) {
  return json{{"statements", {{{"statement", "q"}, {"batches", batches}}}}}.dump();
}

// Vertex keys of the given type ids, one per row, then the label row.
json vertex_rows(const std::vector<int>& type_ids, const json& label_ids, const json& names) {
  json rows = json::array();
  int id = 1;
  for (const int type_id : type_ids) {
    rows.push_back({{{{"VertexKey", {{{"IntId", id++}}, 8, 0, type_id}}}}, 0});
  }
  if (!label_ids.is_null()) {
    json ids = json::array();
    for (const json& label_id : label_ids) ids.push_back({{"UInt32", label_id}});
    rows.push_back({{{{"Vector", ids}}, {{"Vector", names}}}, 0});
  }
  return rows;
}

// Runs `-q q` against a server answering `batches`, and checks that it succeeds and prints the
// welcome lines, the statement's echo, `body` (timings masked) and the time line.
void expect_q_prints(const json& batches, const std::string& body) {
  const StandinServer server(scenario_for_q(batches));
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"-q", "q"});
  EXPECT_EQ(mask_variable(run.out), welcome_lines(server) + "start executing statement: q\n" +
                                        body + "SystemTime { tv_sec: S, tv_nsec: NS }\n\n");
  EXPECT_EQ(run.exit_code, 0) << run.describe();
}

json strings(const std::vector<std::string>& texts) {
  json list = json::array();
  for (const std::string& text : texts) list.push_back({{"String", text}});
  return list;
}

TEST(ExecuteBatchesTest, ProtocolResultFinishedInTheFirstBatch) {
  expect_q_prints(json::parse(R"([{"state": 3, "result": {
      "header": ["name", "age"],
      "row": [{"value": [{"ValueStr": {"$text": "Ann"}}, {"ValueI32": 31}]},
              {"value": [{"ValueStr": {"$text": "Bob"}}, {"ValueI32": 7}]}]}}])"),
                  "+------+-----+\n"
                  "| name | age |\n"
                  "+======+=====+\n"
                  "| Ann  | 31  |\n"
                  "+------+-----+\n"
                  "| Bob  | 7   |\n"
                  "+------+-----+\n"
                  "total rows 2 spends: Nms\n");
}

TEST(ExecuteBatchesTest, LabelRowOfTheFirstBatchWithRowsNamesTheTypes) {
  // Batch 1 has no rows, so the label row is taken from batch 2; its id list is longer than its
  // name list, and id 1 appears twice (the later name wins). Batch 3 keeps all its rows.
  const json batches = {
      {{"state", 1}, {"data", {{"v"}, json::array()}}},
      {{"state", 1},
       {"data",
        {{"v"}, vertex_rows({1, 2, 3}, {1, 2, 1, 3}, strings({"person", "city", "human"}))}}},
      {{"state", 3}, {"data", {{"v"}, vertex_rows({2}, nullptr, nullptr)}}},
  };
  expect_q_prints(batches,
                  "+---+\n| v |\n+===+\n+---+\n"
                  "batch@0 rows:0 spends: Nms\n"
                  "+---------------------+\n"
                  "| v                   |\n"
                  "+=====================+\n"
                  "| id: 1, label: human |\n"
                  "+---------------------+\n"
                  "| id: 2, label: city  |\n"
                  "+---------------------+\n"
                  "| id: 3, label: None  |\n"
                  "+---------------------+\n"
                  "batch@1 rows:3 spends: Nms\n"
                  "+--------------------+\n"
                  "| v                  |\n"
                  "+====================+\n"
                  "| id: 1, label: city |\n"
                  "+--------------------+\n"
                  "total rows 4 spends: Nms\n");
}

TEST(ExecuteBatchesTest, LineFeedEndingOneLineCellsInBothResultForms) {
  const json label_row = {{{{"Vector", json::array()}}, {{"Vector", json::array()}}}, 0};
  const std::vector<json> batches = {
      json::parse(R"({"state": 3, "result": {"header": ["x\n"],
                      "row": [{"value": [{"ValueStr": {"$text": "a\r\n"}}]}]}})"),
      {{"state", 3}, {"data", {{"x\n"}, {{{{{"String", "a\r\n"}}}, 0}, label_row}}}},
  };
  for (const json& batch : batches) {
    SCOPED_TRACE(batch.dump());
    expect_q_prints(json::array({batch}),
                    "+---+\n| x |\n+===+\n| a |\n+---+\n"
                    "total rows 1 spends: Nms\n");
  }
}

TEST(ExecuteBatchesTest, SingleRowFirstBatch) {
  const json label_row = {{{{"Vector", json::array()}}, {{"Vector", json::array()}}}, 0};
  const json report_row = {{{{"String", "boom"}}}, 0};
  struct Case {
    std::string column;
    json row;
    std::string table;
    int rows;
  };
  const std::vector<Case> cases = {
      // The one row is the label row: nothing is left to print.
      {"x", label_row, "+---+\n| x |\n+===+\n+---+\n", 0},
      // A one-row batch whose first column is "error" is the server's report, printed whole.
      {"error", report_row, "+-------+\n| error |\n+=======+\n| boom  |\n+-------+\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const json batches = {{{"state", 3}, {"data", {{c.column}, {c.row}}}}};
    expect_q_prints(batches, c.table + "total rows " + std::to_string(c.rows) + " spends: Nms\n");
  }
}

TEST(ExecuteBatchesTest, ProtocolBatchEndsTheWaitForALabelRow) {
  const json batches = json::parse(R"([
      {"state": 1, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 1}]}]}},
      {"state": 3, "data": [["s"], [[[{"String": "kept"}], 0]]]}])");
  const StandinServer server(scenario_for_q(batches));
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"-q", "q"});
  EXPECT_EQ(mask_variable(run.out), welcome_lines(server) +
                                        "start executing statement: q\n"
                                        "+---+\n| n |\n+===+\n| 1 |\n+---+\n"
                                        "batch@0 rows:1 spends: Nms\n"
                                        "+------+\n| s    |\n+======+\n| kept |\n+------+\n"
                                        "total rows 2 spends: Nms\n"
                                        "SystemTime { tv_sec: S, tv_nsec: NS }\n\n");
}

TEST(ExecuteBatchesTest, FailuresEndTheStatementAfterWhatWasPrinted) {
  const json first_two = json::parse(R"([
      {"state": 1, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 1}]}]}},
      {"state": 2, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 2}]}]}}])");
  const std::string printed_first_two =
      "+---+\n| n |\n+===+\n| 1 |\n+---+\nbatch@0 rows:1 spends: Nms\n"
      "+---+\n| n |\n+===+\n| 2 |\n+---+\nbatch@1 rows:1 spends: Nms\n";
  struct Case {
    std::string name;
    json third;
    std::string printed;  // after the first two batches
    std::string err;
  };
  const std::vector<Case> cases = {
      {"gRPC status",
       {{"error", {{"code", 2}, {"message", "The current session has been killed."}}}},
       "error: The current session has been killed.\n",
       "Error: GrpcStatusError(\"Code = 2, message = The current session has been killed.\")\n"},
      {"state 0 after its table",
       {{"state", 0}, {"result", {{"header", {"n"}}}}},
       "+---+\n| n |\n+===+\n+---+\n",
       "Error: ResultUnavailable(\"Failed to fetch query result\")\n"},
      {"malformed response message",
       {{"raw", "12 01 ff"}},
       "error: failed to decode Protobuf message: ClientResponse.transaction_id: invalid string "
       "value: data is not UTF-8 encoded\n",
       "Error: GrpcStatusError(\"Code = 13, message = failed to decode Protobuf message: "
       "ClientResponse.transaction_id: invalid string value: data is not UTF-8 encoded\")\n"},
      {"no response message",
       {{"no_response", true}},
       "error: Missing response message.\n",
       "Error: GrpcStatusError(\"Code = 13, message = Missing response message.\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json batches = first_two;
    batches.push_back(c.third);
    const StandinServer server(scenario_for_q(batches));
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProcessResult run = run_console_on(server, {"-q", "q;never"});
    EXPECT_EQ(mask_variable(run.out), welcome_lines(server) + "start executing statement: q\n" +
                                          printed_first_two + c.printed);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, 1) << run.describe();
    EXPECT_EQ(server.requests("Query").size(), 3u);
  }
}

TEST(ExecuteBatchesTest, UnusableMessagePackEndsTheStatementWithItsReason) {
  struct Case {
    std::string name;
    json data;
    std::string shown_prefix;  // the "error: " line starts with this
    std::string err_prefix;    // standard error starts with this
  };
  const std::vector<Case> cases = {
      {"not MessagePack",
       {{"$hex", "c1"}},
       "error: DECODE_FAIL: invalid MessagePack result: ",
       "Error: DecodeFail(\"invalid MessagePack result: "},
      {"empty payload",
       {{"$hex", ""}},
       "error: DECODE_FAIL: invalid MessagePack result: ",
       "Error: DecodeFail(\"invalid MessagePack result: "},
      {"label row of one value",
       {{"c"}, {{{{{"Vector", json::array()}}}, 0}}},
       "error: INVALID_DATASET: ",
       "Error: InvalidDataset(\""},
      {"label row with a UInt64 type id",
       {{"c"}, {{{{{"Vector", {{{"UInt64", 7}}}}}, {{"Vector", strings({"a"})}}}, 0}}},
       "error: VALUE_TYPE_ERROR: Not an uint32: UInt64(7).\n",
       "Error: ValueTypeError(\"Not an uint32: UInt64(7)\")\n"},
      {"label row with a Text name",
       {{"c"}, {{{{{"Vector", {{{"UInt32", 7}}}}}, {{"Vector", {{{"Text", "a"}}}}}}, 0}}},
       "error: VALUE_TYPE_ERROR: Not a string: Text(\"a\").\n",
       "Error: ValueTypeError(\"Not a string: Text(\\\"a\\\")\")\n"},
      {"label row without lists",
       {{"c"}, {{{{{"UInt32", 7}}, {{"String", "a"}}}, 0}}},
       "error: VALUE_TYPE_ERROR: Not a vector: UInt32(7).\n",
       "Error: ValueTypeError(\"Not a vector: UInt32(7)\")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StandinServer server(scenario_for_q(json{{{"state", 3}, {"data", c.data}}}));
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProcessResult run = run_console_on(server, {"-q", "q;never"});
    const std::string head = welcome_lines(server) + "start executing statement: q\n";
    ASSERT_TRUE(run.out.starts_with(head)) << run.describe();
    const std::string shown = run.out.substr(head.size());
    EXPECT_TRUE(shown.starts_with(c.shown_prefix)) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    EXPECT_TRUE(run.err.starts_with(c.err_prefix)) << run.err;
    EXPECT_EQ(run.exit_code, 1) << run.describe();
    EXPECT_EQ(server.requests("Query").size(), 1u);
  }
}

// A batch of one row whose one cell, in column "c", holds the text: a protocol result set, or a
// MessagePack batch, which carries an empty label row when label_row is set (the first batch with
// rows must).
json text_batch(bool protocol, int state, const std::string& text, bool label_row = false) {
  if (protocol) {
    return {{"state", state},
            {"result",
             {{"header", {"c"}}, {"row", {{{"value", {{{"ValueStr", {{"$text", text}}}}}}}}}}}};
  }
  json rows = {{{{{"String", text}}}, 0}};
  if (label_row) rows.push_back({{{{"Vector", json::array()}}, {{"Vector", json::array()}}}, 0});
  return {{"state", state}, {"data", {{"c"}, rows}}};
}

// A text that makes its batch large enough for the coming batch to be received on a thread of its
// own while it is printed.
std::string large_text(char fill) { return std::string(BatchFetcher::kAheadBytes, fill); }

// Runs `-q q;never` against the server in `format` (output/format.h), in an empty working
// directory.
ProcessResult run_q_in_format(const StandinServer& server, const std::string& format) {
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env["ZEMBROVA_OUTPUT_FORMAT"] = format;
  return run_process(ZEMBROVA_CLIENT_BINARY,
                     {"-u", "root", "-p", "pw", "-e", server.endpoint(), "-q", "q;never"}, options);
}

const std::vector<std::string> kFormats = {"table", "csv", "tsv", "jsonl", "vertical"};

// The next batch is asked for while the current one is printed, but only once the current one is
// received, decoded and accepted and is neither the last nor a failed one: a batch that stops the
// statement is the last one the server is asked for, wherever it comes, whether it is received
// on the main thread or (after a large batch) on a thread of its own, and in every format.
TEST(ExecuteBatchesTest, NoRequestFollowsABatchThatStopsTheStatement) {
  const json label_row = {{{{"Vector", json::array()}}, {{"Vector", json::array()}}}, 0};
  const json good = {{"state", 1}, {"data", {{"c"}, {{{{{"Int64", 1}}}, 0}, label_row}}}};
  const json never_asked_for = {{"state", 3}, {"data", {{"c"}, json::array()}}};
  struct First {
    std::string name;
    json batch;
    std::string cell;  // the text of its one cell
  };
  const std::vector<First> firsts = {
      {"small MessagePack batch", good, "1"},
      {"large protocol result set", text_batch(true, 1, large_text('x')), large_text('x')},
      {"large MessagePack batch", text_batch(false, 1, large_text('x'), /*label_row=*/true),
       large_text('x')}};
  struct Case {
    std::string name;
    json stopping;      // comes after one good batch, and announces more batches to come
    std::string shown;  // what the table shows after the first batch starts with this
    std::string error;  // the statement's error, which standard error shows in every format
  };
  const std::vector<Case> cases = {
      {"gRPC status", {{"error", {{"code", 2}, {"message", "boom"}}}}, "error: boom\n", "boom"},
      {"undecodable protobuf response",
       {{"raw", "12 01 ff"}},
       "error: failed to decode Protobuf message: ClientResponse.transaction_id: invalid string "
       "value: data is not UTF-8 encoded\n",
       "failed to decode Protobuf message"},
      {"undecodable MessagePack payload",
       {{"state", 1}, {"data", {{"$hex", "c1"}}}},
       "error: DECODE_FAIL: invalid MessagePack result: ",
       "invalid MessagePack result"},
      {"state 0",
       {{"state", 0}, {"data", {{"c"}, json::array()}}},
       "+---+\n| c |\n+===+\n+---+\n",
       "Failed to fetch query result"},
  };
  for (const std::string& format : kFormats) {
    for (const First& f : firsts) {
      for (const Case& c : cases) {
        SCOPED_TRACE(format + ": " + f.name + ", then " + c.name);
        const StandinServer server(scenario_for_q({f.batch, c.stopping, never_asked_for}));
        ASSERT_TRUE(server.ok()) << server.failure();
        const ProcessResult run = run_q_in_format(server, format);
        EXPECT_EQ(run.exit_code, 1) << run.describe();
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(server.requests("Query").size(), 2u);
        const std::string out = mask_variable(run.out);
        if (format != "table") {
          // The first batch's row was written before the statement stopped.
          EXPECT_NE(out.find(f.cell), std::string::npos) << out.substr(0, 300);
          continue;
        }
        const std::string first = "| " + f.cell + " |\n+" + std::string(f.cell.size() + 2, '-') +
                                  "+\nbatch@0 rows:1 spends: Nms\n";
        const std::size_t after_first = out.find(first);
        ASSERT_NE(after_first, std::string::npos) << out.substr(0, 300);
        EXPECT_TRUE(out.substr(after_first + first.size()).starts_with(c.shown))
            << out.substr(after_first + first.size());
      }
    }
  }
  // The label row is taken when the first batch with rows is accepted: a bad one stops the
  // statement at its batch.
  const json bad_label_row = {{"state", 1},
                              {"data", {{"c"}, {{{{{"Int64", 1}}}, 0}, {{{{"UInt32", 7}}}, 0}}}}};
  for (const std::string& format : kFormats) {
    SCOPED_TRACE(format + ": bad label row");
    const StandinServer server(scenario_for_q({bad_label_row, never_asked_for}));
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProcessResult run = run_q_in_format(server, format);
    EXPECT_EQ(run.exit_code, 1) << run.describe();
    EXPECT_EQ(server.requests("Query").size(), 1u);
  }
}

// Batches received on a thread of their own (after a large one) are printed in the order they
// come, among batches received on the main thread; in the table, whose filling releases a
// MessagePack batch's rows for the coming one, and in csv, which does not.
TEST(ExecuteBatchesTest, LargeBatchesArePrintedInOrder) {
  const std::vector<std::string> cells = {large_text('a'), large_text('b'), "small",
                                          large_text('d'), "small",         large_text('f')};
  const int states[] = {1, 1, 2, 2, 2, 3};
  for (const bool protocol : {true, false}) {
    json batches = json::array();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      batches.push_back(text_batch(protocol, states[i], cells[i], /*label_row=*/i == 0));
    }
    for (const bool csv : {false, true}) {
      SCOPED_TRACE(std::string(protocol ? "protocol" : "MessagePack") + (csv ? ", csv" : ""));
      const StandinServer server(scenario_for_q(batches));
      ASSERT_TRUE(server.ok()) << server.failure();
      const TempDir dir;
      ProcessOptions options;
      options.working_directory = dir.path().string();
      if (csv) options.env["ZEMBROVA_OUTPUT_FORMAT"] = "csv";
      const ProcessResult run =
          run_process(ZEMBROVA_CLIENT_BINARY,
                      {"-u", "root", "-p", "pw", "-e", server.endpoint(), "-q", "q"}, options);
      EXPECT_EQ(run.exit_code, 0) << run.describe();
      if (csv) {
        std::string expected = "c\n";
        for (const std::string& cell : cells) expected += cell + "\n";
        EXPECT_TRUE(run.out == expected) << run.out.substr(0, 200);
      } else {
        const std::string out = mask_variable(run.out);
        std::size_t at = 0;
        for (const std::string& cell : cells) {
          at = out.find("| " + cell + " |\n", at);
          ASSERT_NE(at, std::string::npos) << cell.substr(0, 10);
        }
        for (int batch = 0; batch < 5; ++batch) {
          EXPECT_NE(out.find("batch@" + std::to_string(batch) + " rows:1 spends: Nms\n"),
                    std::string::npos);
        }
        EXPECT_NE(out.find("total rows 6 spends: Nms\n", at), std::string::npos);
      }
      EXPECT_EQ(server.requests("Query").size(), 6u);
    }
  }
}

// A statement given up while its coming batch is being received on a thread of its own (here
// because standard output cannot be written) does not wait for that batch: its call is
// cancelled, and the run ends at once.
TEST(ExecuteBatchesTest, GivingUpDoesNotWaitForTheBatchReceivedAhead) {
  json stalled = {{"state", 3}, {"data", {{"c"}, json::array()}}, {"delay_ms", 120000}};
  // Only the data goes to standard output in these formats, so nothing fails before the first
  // batch.
  for (const std::string format : {"csv", "tsv", "jsonl"}) {
    for (const json& first : {text_batch(true, 1, large_text('x')),
                              text_batch(false, 1, large_text('x'), /*label_row=*/true)}) {
      SCOPED_TRACE(format + (first.contains("result") ? ", protocol" : ", MessagePack"));
      const StandinServer server(scenario_for_q({first, stalled}));
      ASSERT_TRUE(server.ok()) << server.failure();
      const TempDir dir;
      ProcessOptions options;
      options.working_directory = dir.path().string();
      options.env["ZEMBROVA_OUTPUT_FORMAT"] = format;
      options.timeout = std::chrono::seconds(30);
      const ProcessResult run =
          run_process("/bin/sh",
                      {"-c", "exec \"$0\" \"$@\" >/dev/full", ZEMBROVA_CLIENT_BINARY, "-u", "root",
                       "-p", "pw", "-e", server.endpoint(), "-q", "q"},
                      options);
      EXPECT_FALSE(run.timed_out);
      EXPECT_EQ(run.exit_code, 1) << run.describe();
      EXPECT_TRUE(run.err.ends_with("write error: No space left on device\n")) << run.err;
      // The request sent ahead may be cancelled before the server has taken it.
      EXPECT_LE(server.requests("Query").size(), 2u);
    }
  }
}

TEST(ExecuteBatchesTest, EveryBatchOfAStatementSendsTheSameRequest) {
  const StandinServer server(R"({
    "logins": [{"success": true, "session_id": "s1", "graph_id": 7}],
    "statements": [{"pattern": "[\\s\\S]*", "batches": [
      {"state": 1, "data": [["c"], []]}, {"state": 1, "data": [["c"], []]},
      {"state": 3, "data": [["c"], []]}]}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"--batch-size=-5", "-q", "a;b"});
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  const auto queries = server.requests("Query");
  ASSERT_EQ(queries.size(), 6u);
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(i);
    const json& request = queries[i]["request"];
    EXPECT_TRUE(std::regex_match(request.value("request_id", ""), uuid_v4)) << request;
    json rest = request;
    rest.erase("request_id");
    EXPECT_EQ(rest, json({{"graph_id", 7},
                          {"statement", i < 3 ? "a" : "b"},
                          {"session_id", "s1"},
                          {"aux_value", "0"},
                          {"batch_size", "18446744073709551611"}}));
    // aux_value 0, then batch_size as a ten-byte varint of its two's complement.
    EXPECT_TRUE(queries[i].value("hex", "").ends_with("300038fbffffffffffffffff01")) << queries[i];
    EXPECT_EQ(request["request_id"], queries[i < 3 ? 0 : 3]["request"]["request_id"]);
  }
  EXPECT_NE(queries[0]["request"]["request_id"], queries[3]["request"]["request_id"]);
}

TEST(ExecuteBatchesTest, SessionGraphIdZeroIsNotSentWithQueries) {
  const StandinServer server(R"({
    "logins": [{"success": true, "session_id": "s1", "graph_id": 0}],
    "statements": [{"statement": "a", "batches": [{"state": 3, "data": [["c"], []]}]}]})");
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"--batch-size", "0", "-q", "a"});
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  const auto queries = server.requests("Query");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_FALSE(queries[0]["request"].contains("graph_id"));
  EXPECT_TRUE(queries[0].value("hex", "").ends_with("30003800")) << queries[0];
}

TEST(ExecuteBatchesTest, WallClockLineShowsTheCurrentTime) {
  const StandinServer server(
      scenario_for_q(json{{{"state", 3}, {"data", {{"c"}, json::array()}}}}));
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::time_t before = std::time(nullptr);
  const ProcessResult run = run_console_on(server, {"-q", "q"});
  const std::time_t after = std::time(nullptr);
  std::smatch match;
  ASSERT_TRUE(std::regex_search(
      run.out, match, std::regex(R"(\nSystemTime \{ tv_sec: (\d+), tv_nsec: (\d+) \}\n\n$)")))
      << run.out;
  EXPECT_GE(std::stoll(match[1]), before);
  EXPECT_LE(std::stoll(match[1]), after);
  EXPECT_LT(std::stoll(match[2]), 1000000000);
}

TEST(ExecuteBatchesTest, BatchLargerThanFourMebibytesIsReceived) {
  const std::string big(5 << 20, 'x');
  const StandinServer server(scenario_for_q(
      json{{{"state", 3},
            {"data",
             {{"c"},
              {{{{{"String", big}}}, 0},
               {{{{"Vector", json::array()}}, {{"Vector", json::array()}}}, 0}}}}}}));
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_console_on(server, {"-q", "q"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("| " + big + " |"), std::string::npos);
  EXPECT_NE(run.out.find("\ntotal rows 1 spends: "), std::string::npos);
}

}  // namespace
}  // namespace zembrova::testing
