// The graph formats end to end: dot and graphml for both result forms, checked by their real
// readers: Graphviz's dot renders every DOT output without a word on standard error, and every
// GraphML output is read back by Python's XML parser and by NetworkX, whose nodes, edges and
// attributes are compared.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

using nlohmann::json;

// "p" answers in protobuf form over two batches: a vertex with an integer id (named by the
// vertex schema in the same result), a vertex with a text id, an edge whose destination never
// appears as a vertex, then a path that comes back to its start over the same edge again, and a
// list holding a vertex key and an edge key. "m" carries the same elements in MessagePack form,
// without the schema. "none" has rows but no graph element, "empty" no rows.
constexpr std::string_view kScenario = R"({"statements": [
  {"pattern": "p;?", "batches": [
    {"state": 1, "result": {"header": ["x", "y"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_int": 1, "label": "person"},
                                  "properties": [{"ValueStr": {"$text": "Ann"}}, {"ValueI32": 31}]}},
                 {"ValueVertex": {"vid": {"id_str": {"$text": "a-1"}, "label": "city"},
                                  "properties": [{"ValueStr": {"$text": "Oslo"}}]}}]},
      {"value": [{"ValueEdge": {"eid": {"src_vid": {"id_int": 1, "label": "person"},
                                        "dst_vid": {"id_int": 2, "label": "person"},
                                        "label": "knows"},
                                "properties": [{"ValueI32": 2015}]}},
                 {"ValueVertexSchema": {"vertex_type_name": "person", "properties": [
                    {"property_name": "name"}, {"property_name": "age"}]}}]}]}},
    {"state": 3, "result": {"header": ["x", "y"], "row": [
      {"value": [{"ValuePath": {"src_vid": {"id_int": 1, "label": "person"}, "sub_paths": [
                   {"eid": {"src_vid": {"id_int": 1, "label": "person"},
                            "dst_vid": {"id_int": 2, "label": "person"}, "label": "knows"},
                    "dst_vid": {"id_int": 2, "label": "person"}},
                   {"eid": {"src_vid": {"id_int": 2, "label": "person"},
                            "dst_vid": {"id_int": 1, "label": "person"}, "label": "knows",
                            "rank": 3},
                    "dst_vid": {"id_int": 1, "label": "person"}}]}},
                 {"ValueArray": {"value": [
                   {"ValueVid": {"id_str": {"$text": "a-1"}, "label": "city"}},
                   {"ValueEid": {"src_vid": {"id_str": {"$text": "a-1"}, "label": "city"},
                                 "dst_vid": {"id_str": {"$text": "b-2"}, "label": "city"},
                                 "label": "road"}}]}}]}]}}]},
  {"pattern": "m;?", "batches": [
    {"state": 1, "data": [["x", "y"], [
      [[{"Vertex": [[{"IntId": 1}, 8, 0, 1], [{"String": "Ann"}, {"Int32": 31}]]},
        {"Vertex": [[{"FixedStringId": "a-1"}, 8, 0, 2], [{"String": "Oslo"}]]}], 0],
      [[{"Edge": [[[{"IntId": 1}, 8, 0, 1], [{"IntId": 2}, 8, 0, 1], 3, 1, 0],
                  [{"Int32": 2015}]]}, {"Vector": []}], 0],
      [[{"Vector": [{"UInt32": 1}, {"UInt32": 2}, {"UInt32": 3}, {"UInt32": 4}]},
        {"Vector": [{"String": "person"}, {"String": "city"}, {"String": "knows"},
                    {"String": "road"}]}], 0]]]},
    {"state": 3, "data": [["x", "y"], [
      [[{"Path": [[{"IntId": 1}, 8, 0, 1], [
          [[[{"IntId": 1}, 8, 0, 1], [{"IntId": 2}, 8, 0, 1], 3, 1, 0], [{"IntId": 2}, 8, 0, 1]],
          [[[{"IntId": 2}, 8, 0, 1], [{"IntId": 1}, 8, 0, 1], 3, 1, 3], [{"IntId": 1}, 8, 0, 1]]]]},
        {"Vector": [{"VertexKey": [{"FixedStringId": "a-1"}, 8, 0, 2]},
                    {"EdgeKey": [[{"FixedStringId": "a-1"}, 8, 0, 2],
                                 [{"FixedStringId": "b-2"}, 8, 0, 2], 4, 1, 0]}]}], 0]]]}]},
  {"statement": "none", "batches": [
    {"state": 3, "result": {"header": ["n"], "row": [{"value": [{"ValueI32": 1}]}]}}]},
  {"statement": "empty", "batches": [{"state": 3, "result": {"header": ["n"]}}]},
  {"statement": "hostile", "batches": [
    {"state": 3, "result": {"header": ["v"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_str": {"$hex": "22205c202d2d202d3e207b7d0a00"},
                                          "label": "a\"b"},
                                  "properties": [
                                    {"ValueStr": {"$hex": "71756f74652220626b736c5c0d0a01071b5b33316d"}},
                                    {"ValueStr": {"$hex": "ff41c3e2808f5a7d7b2d3e2d2defbfbe"}}]}}]},
      {"value": [{"ValueEdge": {"eid": {"src_vid": {"id_str": {"$hex": "22205c202d2d202d3e207b7d0a00"},
                                                    "label": "a\"b"},
                                        "dst_vid": {"id_str": {"$text": "</data>&amp;"},
                                                    "label": "]]>"},
                                        "label": "<e>"},
                                "properties": [{"ValueStr": {"$text": "x"}}]}}]}]}}]},
  {"pattern": "long", "batches": [
    {"state": 3, "result": {"header": ["v"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_int": 9, "label": "t"},
                                  "properties": [{"ValueStr": {"$text": "LONG"}}]}}]}]}}]},
  {"statement": "chain", "generate": {"rows": 1000000, "batch": 20000, "columns": 1,
                                      "form": "protobuf", "edges": true}}
]})";

// A long text for the "long" statement: past Graphviz's limit for one quoted string, which
// holds for a run of plain characters (an escape starts a new run): 16,381 bytes. Two-byte
// characters and escapes stand where a piece may end.
std::string long_text() {
  std::string text;
  for (int i = 0; i < 12000; ++i) text += "\xc3\xa9";
  text += "\"\\";
  text += std::string(20000, 'x');
  return text;
}

std::string scenario() {
  std::string s(kScenario);
  s.replace(s.find("\"LONG\""), 6, json(long_text()).dump());
  return s;
}

// `timeout`: a run over a million rows takes long in the sanitizer builds.
ProcessResult run_format(const StandinServer& server, const std::string& format,
                         const std::string& statements,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60),
                         const char* extras = nullptr) {
  const TempDir dir;
  ProcessOptions options;
  options.timeout = timeout;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_OUTPUT_FORMAT", format}};
  if (extras != nullptr) options.env["ZEMBROVA_INTERACTIVE_EXTRAS"] = extras;
  return run_process(ZEMBROVA_CLIENT_BINARY,
                     {"-u", "root", "-p", "pw", "-e", server.endpoint(), "-q", statements},
                     options);
}

// Graphviz renders the DOT text: its exit status and whatever it says on standard error.
ProcessResult render(const std::string& dot) {
  ProcessOptions options;
  options.stdin_text = dot;
  return run_process("/usr/bin/dot", {"-Tsvg", "-o", "/dev/null"}, options);
}

// Reads GraphML with Python's XML parser (which refuses any document that is not well-formed)
// and with NetworkX; prints per graph its nodes and edges (in the order of their ids) with their
// attributes, as NetworkX gives them, as JSON.
constexpr const char* kReadGraphml = R"(
import json, sys, xml.etree.ElementTree as ET
import networkx as nx
text = sys.stdin.buffer.read()
ET.fromstring(text)
graphs = []
for g in nx.readwrite.graphml.GraphMLReader()(string=text):
    graphs.append({"nodes": [[n, d] for n, d in g.nodes(data=True)],
                   "edges": sorted(([u, v, d] for u, v, d in g.edges(data=True)),
                                  key=lambda e: e[2]["id"])})
print(json.dumps(graphs))
)";

json read_graphml(const std::string& graphml) {
  ProcessOptions options;
  options.stdin_text = graphml;
  const ProcessResult read = run_process("/usr/bin/python3", {"-c", kReadGraphml}, options);
  EXPECT_EQ(read.exit_code, 0) << read.err;
  return read.exit_code == 0 ? json::parse(read.out) : json();
}

json node(const std::string& id, json data) { return json::array({id, std::move(data)}); }
json edge(const std::string& src, const std::string& dst, json data) {
  return json::array({src, dst, std::move(data)});
}

// The graph of "p" and "m" as NetworkX reads it from graph `g` of a document; `names` are the
// property names of persons (given by the schema in "p" only).
json elements_graph(const std::string& g, const std::string& name, const std::string& age) {
  return {
      {"nodes",
       json::array({node(g + "n1", {{"label", "person"}, {"id", 1}, {name, "Ann"}, {age, "31"}}),
                    node(g + "n2", {{"label", "city"}, {"id", "a-1"}, {"1", "Oslo"}}),
                    // Known first as an edge's end, then as a path's vertex: no longer marked.
                    node(g + "n3", {{"label", "person"}, {"id", 2}}),
                    node(g + "n4", {{"label", "city"}, {"id", "b-2"}, {"id_only", true}})})},
      {"edges",
       json::array(
           {edge(g + "n1", g + "n3",
                 {{"label", "knows"}, {"rank", 0}, {"1", "2015"}, {"id", g + "e1"}}),
            edge(g + "n3", g + "n1", {{"label", "knows"}, {"rank", 3}, {"id", g + "e2"}}),
            edge(g + "n2", g + "n4", {{"label", "road"}, {"rank", 0}, {"id", g + "e3"}})})}};
}

TEST(GraphOutputTest, BothResultFormsGiveTheirGraphInEachFormat) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  struct Case {
    std::string statement;
    json graph;  // as NetworkX reads it
  };
  const std::vector<Case> cases = {
      {"p", elements_graph("g1", "name", "age")},
      {"m", elements_graph("g1", "1", "2")},
      {"none", {{"nodes", json::array()}, {"edges", json::array()}}},
      {"empty", {{"nodes", json::array()}, {"edges", json::array()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const ProcessResult dot = run_format(server, "dot", c.statement);
    ASSERT_EQ(dot.exit_code, 0) << dot.describe();
    EXPECT_EQ(dot.out.rfind("digraph {\n", 0), 0u) << dot.out;
    // Everything else went to standard error, as in csv.
    EXPECT_NE(dot.err.find("start executing statement: " + c.statement), std::string::npos);
    const ProcessResult rendered = render(dot.out);
    EXPECT_EQ(rendered.exit_code, 0);
    EXPECT_EQ(rendered.err, "") << dot.out;

    const ProcessResult graphml = run_format(server, "graphml", c.statement);
    ASSERT_EQ(graphml.exit_code, 0) << graphml.describe();
    EXPECT_EQ(read_graphml(graphml.out), json::array({c.graph})) << graphml.out;
  }
}

// With the interactive extras a run is one session: the person schema of "p" names the
// properties of the persons of "m", which carries no schema, in every graph format. Without them
// each statement names only by its own schema values.
TEST(GraphOutputTest, WithTheExtrasAnEarlierSchemaNamesTheLaterGraphs) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  struct Case {
    const char* extras;
    std::string name, age;
  };
  for (const Case& c : {Case{"on", "name", "age"}, Case{"off", "1", "2"}}) {
    SCOPED_TRACE(c.extras);
    const auto run = [&](const std::string& format) {
      return run_format(server, format, "p; m", std::chrono::seconds(60), c.extras);
    };
    const ProcessResult dot = run("dot");
    ASSERT_EQ(dot.exit_code, 0) << dot.describe();
    const std::string second = dot.out.substr(dot.out.find("digraph", 1));
    EXPECT_NE(second.find("\\n" + c.name + ": Ann\\n" + c.age + ": 31"), std::string::npos)
        << dot.out;
    const ProcessResult graphml = run("graphml");
    ASSERT_EQ(graphml.exit_code, 0) << graphml.describe();
    const json graphs = read_graphml(graphml.out);
    ASSERT_EQ(graphs.size(), 2u) << graphml.out;
    EXPECT_EQ(graphs[1], elements_graph("g2", c.name, c.age));
    // boxart draws the DOT text: "m"'s drawing comes second, after "p"'s.
    const ProcessResult boxart = run("boxart");
    ASSERT_EQ(boxart.exit_code, 0) << boxart.describe();
    const std::size_t first = boxart.out.find(" name: Ann ");
    ASSERT_NE(first, std::string::npos) << boxart.out;
    EXPECT_NE(boxart.out.find(" " + c.name + ": Ann ", first + 1), std::string::npos) << boxart.out;
  }
}

TEST(GraphOutputTest, DotShowsLabelIdAndPropertiesInFirstAppearanceOrder) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult dot = run_format(server, "dot", "p");
  ASSERT_EQ(dot.exit_code, 0) << dot.describe();
  EXPECT_EQ(dot.out,
            "digraph {\n"
            "  node [shape=box, fontname=\"Helvetica\", fontsize=10];\n"
            "  edge [fontname=\"Helvetica\", fontsize=9];\n"
            "  n1 [label=\"person\\n1\\nname: Ann\\nage: 31\", "
            "tooltip=\"person\\n1\\nname: Ann\\nage: 31\"];\n"
            "  n2 [label=\"city\\na-1\\n1: Oslo\", tooltip=\"city\\na-1\\n1: Oslo\"];\n"
            "  n3 [label=\"person\\n2\", tooltip=\"person\\n2\"];\n"
            "  n4 [label=\"city\\nb-2\", tooltip=\"city\\nb-2\", style=dashed];\n"
            "  n1 -> n3 [label=\"knows\\n1: 2015\", "
            "tooltip=\"knows\\nrank: 0\\n1: 2015\"];\n"
            "  n3 -> n1 [label=\"knows\\nrank: 3\", tooltip=\"knows\\nrank: 3\"];\n"
            "  n2 -> n4 [label=\"road\", tooltip=\"road\\nrank: 0\"];\n"
            "}\n");
  // The same result gives the same file.
  EXPECT_EQ(run_format(server, "dot", "p").out, dot.out);
}

TEST(GraphOutputTest, HostileTextsYieldFilesTheReadersTake) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult dot = run_format(server, "dot", "hostile; long");
  ASSERT_EQ(dot.exit_code, 0) << dot.describe();
  const ProcessResult rendered = render(dot.out);
  EXPECT_EQ(rendered.exit_code, 0);
  EXPECT_EQ(rendered.err, "") << dot.out;
  // Control characters are shown, ill-formed UTF-8 replaced; no raw control byte is written.
  EXPECT_NE(dot.out.find(R"(\\x00)"), std::string::npos);
  EXPECT_NE(dot.out.find(R"(\\x1B[31m)"), std::string::npos);
  EXPECT_NE(dot.out.find("\xef\xbf\xbd"
                         "A"),
            std::string::npos);
  EXPECT_EQ(std::count_if(dot.out.begin(), dot.out.end(),
                          [](char c) { return c != '\n' && static_cast<unsigned char>(c) < 0x20; }),
            0);
  // The long text is cut into pieces that Graphviz reads as one string.
  EXPECT_NE(dot.out.find("\" + \""), std::string::npos);

  const ProcessResult graphml = run_format(server, "graphml", "hostile; long");
  ASSERT_EQ(graphml.exit_code, 0) << graphml.describe();
  const json graphs = read_graphml(graphml.out);
  ASSERT_EQ(graphs.size(), 2u) << graphml.out;
  const json expected_hostile = {
      {"nodes",
       json::array({node("g1n1", {{"label", "a\"b"},
                                  {"id", "\" \\ -- -> {}\n\\x00"},
                                  {"1", "quote\" bksl\\\r\n\\x01\\x07\\x1B[31m"},
                                  {"2",
                                   "\xef\xbf\xbd"
                                   "A\xef\xbf\xbd\xe2\x80\x8f"
                                   "Z}{->--\\uFFFE"}}),
                    node("g1n2", {{"label", "]]>"}, {"id", "</data>&amp;"}, {"id_only", true}})})},
      {"edges", json::array({edge("g1n1", "g1n2",
                                  {{"label", "<e>"}, {"rank", 0}, {"1", "x"}, {"id", "g1e1"}})})}};
  EXPECT_EQ(graphs[0], expected_hostile);
  EXPECT_EQ(graphs[1]["nodes"][0][1]["1"], long_text());
}

TEST(GraphOutputTest, SeveralStatementsGiveOneGraphEach) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult dot = run_format(server, "dot", "p; none; m");
  ASSERT_EQ(dot.exit_code, 0) << dot.describe();
  std::size_t graphs = 0;
  for (std::size_t at = dot.out.find("digraph {"); at != std::string::npos;
       at = dot.out.find("digraph {", at + 1)) {
    ++graphs;
  }
  EXPECT_EQ(graphs, 3u);
  const ProcessResult rendered = render(dot.out);
  EXPECT_EQ(rendered.exit_code, 0);
  EXPECT_EQ(rendered.err, "");

  // One document: ids stay unique across its graphs, and a key is declared once.
  const ProcessResult graphml = run_format(server, "graphml", "p; none; m");
  ASSERT_EQ(graphml.exit_code, 0) << graphml.describe();
  EXPECT_EQ(read_graphml(graphml.out),
            json::array({elements_graph("g1", "name", "age"),
                         {{"nodes", json::array()}, {"edges", json::array()}},
                         elements_graph("g3", "1", "2")}));
  EXPECT_EQ(graphml.out.rfind("<?xml", 0), 0u);
  EXPECT_EQ(graphml.out.find("<?xml", 1), std::string::npos);
}

TEST(GraphOutputTest, TheInteractiveConsoleWritesOneDocumentForItsStatements) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir home;
  ProcessOptions options;
  options.working_directory = home.path().string();
  options.env = {{"ZEMBROVA_OUTPUT_FORMAT", "graphml"}, {"HOME", home.path().string()}};
  options.stdin_text = "p;\nm;\nquit\n";
  const ProcessResult run = run_process(
      ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-p", "pw", "-e", server.endpoint()}, options);
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  EXPECT_EQ(read_graphml(run.out),
            json::array({elements_graph("g1", "name", "age"), elements_graph("g2", "1", "2")}));
  EXPECT_NE(run.err.find("root@zembrova [1]> "), std::string::npos);
}

// With the interactive extras, \o sends graphs to a file: each destination gets a whole
// document of its own, a file's ended when the results go elsewhere or the console ends (a file
// opened again is a new document). The persons of "m" are named by the schema that "p" showed
// earlier in the session.
TEST(GraphOutputTest, EachDestinationOfTheInteractiveConsoleGetsAWholeDocument) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir home;
  ProcessOptions options;
  options.working_directory = home.path().string();
  options.env = {{"ZEMBROVA_OUTPUT_FORMAT", "graphml"},
                 {"ZEMBROVA_INTERACTIVE_EXTRAS", "on"},
                 {"HOME", home.path().string()}};
  options.stdin_text =
      "p;\n\\o graphs.xml\nm;\n\\o\np;\n\\o last.xml\np;\n\\o last.xml\nm;\nquit\n";
  const ProcessResult run = run_process(
      ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-p", "pw", "-e", server.endpoint()}, options);
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  EXPECT_EQ(read_graphml(run.out), json::array({elements_graph("g1", "name", "age"),
                                                elements_graph("g2", "name", "age")}));
  for (const std::string_view file : {"graphs.xml", "last.xml"}) {
    EXPECT_EQ(read_graphml(home.read_file(file)),
              json::array({elements_graph("g1", "name", "age")}))
        << file;
  }
}

TEST(GraphOutputTest, AFailingStatementEndsTheDocumentWithTheGraphsBeforeIt) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult graphml = run_format(server, "graphml", "p; unknown; m");
  EXPECT_NE(graphml.exit_code, 0) << graphml.describe();
  EXPECT_EQ(read_graphml(graphml.out), json::array({elements_graph("g1", "name", "age")}));
}

TEST(GraphOutputTest, TheElementBoundStopsCollectingAndTheStatementEnds) {
  const StandinServer server(scenario());
  ASSERT_TRUE(server.ok()) << server.failure();
  // A chain of 1,000,000 edges has 2,000,001 elements: its last edge is beyond the bound.
  const ProcessResult dot = run_format(server, "dot", "chain", std::chrono::minutes(10));
  ASSERT_EQ(dot.exit_code, 0) << dot.describe().substr(0, 2000);
  EXPECT_NE(dot.err.find("graph output: the graph reached its bound of 2000000 nodes and edges; "
                         "the elements beyond it are left out\n"),
            std::string::npos);
  EXPECT_NE(dot.err.find("total rows 1000000 spends: "), std::string::npos);
  const auto count = [&](std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = dot.out.find(what); at != std::string::npos;
         at = dot.out.find(what, at + what.size())) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count(" -> "), 999'999u);
  EXPECT_EQ(count("tooltip=\"v\\n"), 1'000'000u);
  EXPECT_EQ(dot.out.substr(dot.out.size() - 2), "}\n");
}

}  // namespace
}  // namespace zembrova::testing
