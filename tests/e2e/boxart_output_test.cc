// The boxart format end to end, its output read through a pipe: the graph of vertices, edges and
// a path drawn with every label, server texts in visible form, and where a graph is not drawn
// (too big, graph-easy missing) one line on standard error while the run goes on.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/extras_console.h"
#include "e2e/session_harness.h"
#include "support/path_override.h"

namespace zembrova::testing {
namespace {

// "p": a person with properties named by the schema in the same result, a city with a text id,
// an edge to a person seen only as its end, and a path back over another edge with rank 3.
// "hostile": texts with escape sequences, quotes, DOT syntax and backslashes. "many": a chain of
// 70 edges, 71 vertices.
constexpr std::string_view kScenario = R"({"statements": [
  {"statement": "p", "batches": [
    {"state": 3, "result": {"header": ["x", "y"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_int": 1, "label": "person"},
                                  "properties": [{"ValueStr": {"$text": "Ann"}}, {"ValueI32": 31}]}},
                 {"ValueVertex": {"vid": {"id_str": {"$text": "a-1"}, "label": "city"},
                                  "properties": [{"ValueStr": {"$text": "Oslo"}}]}}]},
      {"value": [{"ValueEdge": {"eid": {"src_vid": {"id_int": 1, "label": "person"},
                                        "dst_vid": {"id_int": 2, "label": "person"},
                                        "label": "knows"},
                                "properties": [{"ValueI32": 2015}]}},
                 {"ValueVertexSchema": {"vertex_type_name": "person", "properties": [
                    {"property_name": "name"}, {"property_name": "age"}]}}]},
      {"value": [{"ValuePath": {"src_vid": {"id_int": 2, "label": "person"}, "sub_paths": [
                   {"eid": {"src_vid": {"id_int": 2, "label": "person"},
                            "dst_vid": {"id_int": 1, "label": "person"}, "label": "likes",
                            "rank": 3},
                    "dst_vid": {"id_int": 1, "label": "person"}}]}},
                 {"ValueI32": 0}]}]}}]},
  {"statement": "hostile", "batches": [
    {"state": 3, "result": {"header": ["v"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_str": {"$hex": "22205c4e202d3e207b7d3b"},
                                          "label": "a\"b"},
                                  "properties": [
                                    {"ValueStr": {"$hex": "1b5d303b7469746c65071b5b324a9bc2"}},
                                    {"ValueStr": {"$hex": "c29b33316d0d0a7f"}}]}}]},
      {"value": [{"ValueEdge": {"eid": {"src_vid": {"id_str": {"$hex": "22205c4e202d3e207b7d3b"},
                                                    "label": "a\"b"},
                                        "dst_vid": {"id_int": 7, "label": "]]>"},
                                        "label": "\\E \\N"}}}]}]}}]},
  {"statement": "many", "generate": {"rows": 70, "batch": 70, "columns": 1, "form": "protobuf",
                                     "edges": true}}
]})";

ProcessResult run_boxart(const StandinServer& server, const std::string& statements) {
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_OUTPUT_FORMAT", "boxart"}};
  return run_process(ZEMBROVA_CLIENT_BINARY,
                     {"-u", "root", "-p", "pw", "-e", server.endpoint(), "-q", statements},
                     options);
}

// The texts inside the boxes: each line cut at its box sides (solid or dashed), trimmed.
std::set<std::string> box_texts(const std::string& out) {
  std::set<std::string> texts;
  std::string line;
  std::istringstream lines(out);
  while (std::getline(lines, line)) {
    for (const std::string_view side : {"╎", "│"}) {
      for (std::size_t at = 0; (at = line.find(side, at)) != std::string::npos;) {
        line.replace(at, side.size(), "\n");
      }
    }
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\n')) {
      const std::size_t first = cell.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      texts.insert(cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
  }
  return texts;
}

void expect_no_raw_control(const std::string& out) {
  for (const char c : out) {
    const auto byte = static_cast<unsigned char>(c);
    ASSERT_TRUE(byte >= 0x20 || byte == '\n') << "raw control byte " << int{byte} << " in\n" << out;
  }
  EXPECT_EQ(out.find("\xc2\x9b"), std::string::npos) << "raw C1 CSI in\n" << out;
}

TEST(BoxartOutputTest, TheGraphIsDrawnOnStandardOutput) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_boxart(server, "p");
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  // Every vertex's label, id and properties in its box; the edges' labels beside them.
  const std::set<std::string> boxes = box_texts(run.out);
  for (const std::string shown :
       {"person", "1", "name: Ann", "age: 31", "city", "a-1", "1: Oslo", "2"}) {
    EXPECT_TRUE(boxes.count(shown)) << shown << " in\n" << run.out;
  }
  for (const std::string_view shown : {"knows", "1: 2015", "likes", "rank: 3", "┌", "▼"}) {
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
  }
  expect_no_raw_control(run.out);
  // Only the drawing: the statement's other lines are on standard error, as in dot.
  EXPECT_EQ(run.out.find("start executing"), std::string::npos);
  EXPECT_NE(run.err.find("start executing statement: p"), std::string::npos);
}

TEST(BoxartOutputTest, HostileTextsAreDrawnInVisibleForm) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_boxart(server, "hostile");
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  expect_no_raw_control(run.out);
  for (const std::string_view shown : {R"(1: \x1B]0;title\x07\x1B[2J)", R"(2: \u009B31m⧵r…)",
                                       R"(" ⧵N -> {};)", "a\"b", "]]>", "⧵E ⧵N"}) {
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
  }
}

TEST(BoxartOutputTest, WhatCannotBeDrawnIsToldAndTheRunGoesOn) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult big = run_boxart(server, "many; p");
  ASSERT_EQ(big.exit_code, 0) << big.describe();
  EXPECT_NE(big.err.find("boxart: the graph of 71 vertices and 70 edges is too big to draw as "
                         "text (at most 60 vertices)\n"),
            std::string::npos)
      << big.err;
  EXPECT_NE(big.out.find("name: Ann"), std::string::npos) << big.out;

  // graph-easy not on PATH: the same for each statement, and nothing on standard output.
  const TempDir empty;
  const PathOverride path(empty.path().string());
  const ProcessResult missing = run_boxart(server, "p; p");
  ASSERT_EQ(missing.exit_code, 0) << missing.describe();
  EXPECT_EQ(missing.out, "");
  const std::string line =
      "boxart: graph-easy is not installed: install the Debian package libgraph-easy-perl\n";
  const std::size_t first = missing.err.find(line);
  ASSERT_NE(first, std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find(line, first + 1), std::string::npos) << missing.err;
}

// With the interactive extras, Ctrl+C ends a layout that would run far longer than its time
// limit: a graph-easy of the test's own that says it has started, then sleeps.
using BoxartCancelTest = ExtrasConsole;

TEST_F(BoxartCancelTest, CtrlCEndsTheLayout) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir programs;
  const auto fake = programs.write_file(
      "graph-easy", "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\nexec sleep 1000\n");
  std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  env_["ZEMBROVA_OUTPUT_FORMAT"] = "boxart";
  env_["PATH"] = programs.path().string() + ":" + std::getenv("PATH");
  auto console = start_console(server, {"-q", "p"});
  ASSERT_TRUE(console);
  const auto deadline = std::chrono::steady_clock::now() + kExtrasWait;
  while (!std::filesystem::exists(programs.path() / "started") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(std::filesystem::exists(programs.path() / "started")) << console->output();
  console->type("\x03");
  const ProcessResult result = console->wait_exit(kExtrasWait);
  EXPECT_NE(result.out.find("boxart: graph-easy was cancelled\r\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("ran longer"), std::string::npos) << result.out;
  EXPECT_EQ(result.exit_code, 130) << result.out;
}

}  // namespace
}  // namespace zembrova::testing
