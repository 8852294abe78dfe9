// \graph with the interactive extras on: the last result's graph drawn as text or as an image on
// the terminal, written to files, and the property names that earlier schema values give.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::kExtrasWait;
using testing::kStatusPrompt;
using testing::ProcessOptions;
using testing::ProcessResult;
using testing::queries_seen;
using testing::run_process;
using testing::screen_of;
using testing::StandinServer;
using testing::TempDir;

// "schema;" gives the vertex schema of person (name, age); "g;" persons 1 and 2, the city 10, an
// edge knows from 1 to 2 and a path 1 -knows-> 2 -lives_in-> 10; "hostile;" a vertex and an edge
// whose texts hold control characters; "wide;" a vertex with edges to two others, all with long
// properties; "tall;" a chain of 11 vertices, "big;" one of 81; "nope;"
// fails; every other statement answers a one-cell table.
constexpr std::string_view kGraphScenario = R"({"statements": [
  {"pattern": "schema;?", "batches": [
    {"state": 3, "result": {"header": ["s"], "row": [{"value": [
      {"ValueVertexSchema": {"vertex_type_name": "person", "properties": [
        {"property_name": "name"}, {"property_name": "age"}]}}]}]}}]},
  {"pattern": "g;?", "batches": [
    {"state": 1, "result": {"header": ["a", "e"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_int": 1, "label": "person"},
                                  "properties": [{"ValueStr": {"$text": "Ann"}}, {"ValueI32": 31}]}},
                 {"ValueEdge": {"eid": {"src_vid": {"id_int": 1, "label": "person"},
                                        "dst_vid": {"id_int": 2, "label": "person"},
                                        "label": "knows"},
                                "properties": [{"ValueI32": 2015}]}}]},
      {"value": [{"ValueVertex": {"vid": {"id_int": 2, "label": "person"},
                                  "properties": [{"ValueStr": {"$text": "Bob"}}, {"ValueI32": 29}]}},
                 {"ValueVertex": {"vid": {"id_int": 10, "label": "city"},
                                  "properties": [{"ValueStr": {"$text": "Lisbon"}}]}}]}]}},
    {"state": 3, "result": {"header": ["a", "e"], "row": [
      {"value": [{"ValuePath": {"src_vid": {"id_int": 1, "label": "person"}, "sub_paths": [
                   {"eid": {"src_vid": {"id_int": 1, "label": "person"},
                            "dst_vid": {"id_int": 2, "label": "person"}, "label": "knows"},
                    "dst_vid": {"id_int": 2, "label": "person"}},
                   {"eid": {"src_vid": {"id_int": 2, "label": "person"},
                            "dst_vid": {"id_int": 10, "label": "city"}, "label": "lives_in"},
                    "dst_vid": {"id_int": 10, "label": "city"}}]}},
                 {"ValueI32": 0}]}]}}]},
  {"pattern": "hostile;?", "batches": [
    {"state": 3, "result": {"header": ["v", "e"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_str": {"$hex": "6964071b5b324a"}, "label": "t\u001b[31m"},
                                  "properties": [{"ValueStr": {"$hex": "1b5d303b70776e6564079b"}}]}},
                 {"ValueEdge": {"eid": {"src_vid": {"id_str": {"$hex": "6964071b5b324a"}, "label": "t\u001b[31m"},
                                        "dst_vid": {"id_int": 5, "label": "t"},
                                        "label": "e\r\u001b[H"}}}]}]}}]},
  {"statement": "tall;", "generate": {"rows": 10, "batch": 10, "columns": 1, "form": "protobuf",
                                      "edges": true}},
  {"pattern": "wide;?", "batches": [
    {"state": 3, "result": {"header": ["a", "b", "e"], "row": [
      {"value": [{"ValueVertex": {"vid": {"id_int": 1, "label": "t"},
                                  "properties": [{"ValueStr": {"$text": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}]}},
                 {"ValueVertex": {"vid": {"id_int": 2, "label": "t"},
                                  "properties": [{"ValueStr": {"$text": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}]}},
                 {"ValueEid": {"src_vid": {"id_int": 1, "label": "t"},
                               "dst_vid": {"id_int": 2, "label": "t"}, "label": "e"}}]},
      {"value": [{"ValueVertex": {"vid": {"id_int": 3, "label": "t"},
                                  "properties": [{"ValueStr": {"$text": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}]}},
                 {"ValueI32": 0},
                 {"ValueEid": {"src_vid": {"id_int": 1, "label": "t"},
                               "dst_vid": {"id_int": 3, "label": "t"}, "label": "e"}}]}]}}]},
  {"statement": "big;", "generate": {"rows": 80, "batch": 80, "columns": 1, "form": "protobuf",
                                     "edges": true}},
  {"pattern": "nope;?", "batches": [{"error": {"code": 3, "message": "no such thing"}}]},
  {"pattern": "[\\s\\S]*", "batches": [
    {"state": 3, "result": {"header": ["x"], "row": [{"value": [{"ValueI32": 1}]}]}}]}]})";

// What the console wrote between the echo of `entry` and the next prompt, as a user reads it.
std::string shown_after(const std::string& screen, std::string_view entry) {
  const std::size_t echo = screen.find(std::string(entry) + "\n");
  if (echo == std::string::npos) return "";
  const std::size_t start = echo + entry.size() + 1;
  const std::size_t end = screen.find(kStatusPrompt, start);
  // Without the line editor's erasing of the prompt's line.
  static const std::regex erase("\x1b\\[K");
  return std::regex_replace(
      screen.substr(start, end == std::string::npos ? std::string::npos : end - start), erase, "");
}

// The text without the queries the console asks a terminal of what it shows (an APC of kitty's
// graphics protocol, the primary device attributes): the console's own, not a server's text.
std::string without_queries(const std::string& text) {
  static const std::regex queries("\x1b_G[^\x1b]*\x1b\\\\|\x1b\\[c");
  return std::regex_replace(text, queries, "");
}

// The columns a line takes on the terminal: one per code point (box-drawing characters, like the
// ASCII of the texts, are one column wide).
std::size_t columns_of(std::string_view line) {
  return std::count_if(line.begin(), line.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
}

// Whether the text holds a control byte other than the line feed: C0, DEL, or a C1 (as UTF-8).
bool has_control_byte(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7f) return true;
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) < 0xa0) {
      return true;
    }
  }
  return false;
}

std::string base64_decoded(const std::string& text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  const int size = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                   reinterpret_cast<const unsigned char*>(text.data()),
                                   static_cast<int>(text.size()));
  if (size < 0) return "";
  // EVP_DecodeBlock counts the padding's bytes as zeros.
  std::size_t padding = 0;
  for (auto c = text.rbegin(); c != text.rend() && *c == '='; ++c) ++padding;
  out.resize(static_cast<std::size_t>(size) - padding);
  return out;
}

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Reads an XML file with Python's parser, which refuses anything not well-formed; prints the
// texts of its <text> elements (an SVG's labels), one a line.
constexpr const char* kSvgTexts = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for e in root.iter('{http://www.w3.org/2000/svg}text'):
    print(e.text)
)";

class GraphTest : public ExtrasConsole {
 protected:
  // Types each entry once the prompt shows, then quits; the screen as a user reads it.
  std::string on_terminal(const StandinServer& server, const std::string& term,
                          const std::vector<std::string>& entries) {
    auto console = start_console(server, {}, term);
    if (!console) return "";
    for (const std::string& entry : entries) {
      EXPECT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
      console->type(entry + "\r");
    }
    EXPECT_TRUE(console->wait_for(kStatusPrompt, std::chrono::seconds(30))) << console->output();
    console->type("quit\r");
    const ProcessResult result = console->wait_exit(kExtrasWait);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    return screen_of(result.out);
  }
};

// On a terminal without images the graph is drawn with box-drawing characters: every vertex's
// label and id, every edge's label, the persons' properties named by the schema of an earlier
// statement; no line wider than the terminal, no control byte from the server's texts.
TEST_F(GraphTest, TextDrawingShowsEveryElementWithinTheTerminal) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string screen = on_terminal(server, "xterm", {"schema;", "g;", "\\graph"});
  const std::string drawing = without_queries(shown_after(screen, "\\graph"));
  ASSERT_NE(drawing.find("─"), std::string::npos) << screen;
  for (const char* text : {"person", "city", "1", "2", "10", "knows", "lives_in", "name: Ann",
                           "age: 31", "name: Bob", "1: Lisbon"}) {
    EXPECT_NE(drawing.find(text), std::string::npos) << text << "\n" << drawing;
  }
  EXPECT_FALSE(has_control_byte(drawing)) << drawing;
  std::size_t from = 0;
  for (std::size_t end; (end = drawing.find('\n', from)) != std::string::npos; from = end + 1) {
    EXPECT_LE(columns_of(drawing.substr(from, end - from)), 80u) << drawing;
  }
}

// A drawing taller than the terminal goes through the pager.
TEST_F(GraphTest, ATallDrawingIsPaged) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::filesystem::path paged = home_.path() / "paged";
  env_["ZEMBROVA_PAGER"] = "cat >> " + paged.string();
  const std::string screen = on_terminal(server, "xterm", {"tall;", "\\graph"});
  // The pager got the drawing (its arrows), after the statement's table.
  const std::string pages = home_.read_file("paged");
  const std::size_t drawing = pages.find("▼");
  ASSERT_NE(drawing, std::string::npos) << pages;
  EXPECT_GT(std::count(pages.begin() + drawing, pages.end(), '\n'), 24) << pages;
  EXPECT_EQ(shown_after(screen, "\\graph").find("▼"), std::string::npos) << screen;
}

// Texts with control characters are drawn in their visible forms.
TEST_F(GraphTest, HostileTextsAreDrawnVisible) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string screen = on_terminal(server, "xterm", {"hostile;", "\\graph text"});
  const std::string drawing = without_queries(shown_after(screen, "\\graph text"));
  EXPECT_NE(drawing.find("\\x1B[31m"), std::string::npos) << drawing;
  EXPECT_NE(drawing.find("\\x07"), std::string::npos) << drawing;
  EXPECT_FALSE(has_control_byte(drawing)) << drawing;
}

// On a terminal that shows images (kitty's protocol, iTerm2's) the graph is an image: a PNG in
// the protocol's escape sequence.
TEST_F(GraphTest, ImageTerminalsGetAPngInTheirSequence) {
  struct Case {
    std::string term;
    const char* program;
    std::string start;  // where the sequence's payload starts, after its parameters
    std::string end;
  };
  const std::vector<Case> cases = {
      {"xterm-kitty", nullptr, "\x1b_G", "\x1b\\"},
      {"xterm-256color", "iTerm.app", "\x1b]1337;File=", "\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    StandinServer server(kGraphScenario);
    ASSERT_TRUE(server.ok()) << server.failure();
    env_["TERM_PROGRAM"] =
        c.program != nullptr ? std::optional<std::string>(c.program) : std::nullopt;
    const std::string screen = on_terminal(server, c.term, {"g;", "\\graph"});
    const std::string shown = shown_after(screen, "\\graph");
    // The payload: the base64 after each sequence's parameters, kitty's in chunks.
    std::string payload;
    for (std::size_t at = shown.find(c.start); at != std::string::npos;
         at = shown.find(c.start, at)) {
      const std::size_t data = shown.find(c.start == "\x1b_G" ? ';' : ':', at) + 1;
      const std::size_t end = shown.find(c.end, data);
      ASSERT_NE(end, std::string::npos) << shown;
      payload += shown.substr(data, end - data);
      at = end;
    }
    ASSERT_FALSE(payload.empty()) << shown;
    EXPECT_TRUE(base64_decoded(payload).starts_with(kPngSignature)) << payload.substr(0, 80);
  }
}

// A terminal whose device attributes list sixel (4) gets the image in sixel. The terminal's reply
// is typed with the command, so that it waits for the console's query in the terminal's input.
TEST_F(GraphTest, SixelTerminalsGetASixelImage) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  auto console = start_console(server, {}, "xterm");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("g;\r");
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("\\graph\r\x1b[?62;4c");
  ASSERT_TRUE(console->wait_for(kStatusPrompt, std::chrono::seconds(30))) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kExtrasWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
  const std::string shown = shown_after(screen_of(result.out), "\\graph");
  // A sixel image: DCS, its parameters, "q", the sixels, ST.
  static const std::regex sixel("\x1bP[0-9;]*q[^\x1b]+\x1b\\\\");
  EXPECT_TRUE(std::regex_search(shown, sixel)) << shown.substr(0, 300);
}

// graph_view forces the choice; \graph text and \graph image force it for one picture; off says
// so in one line.
TEST_F(GraphTest, TheViewSettingAndTheArgumentChooseThePicture) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  env_["ZEMBROVA_GRAPH_VIEW"] = "text";
  std::string screen = on_terminal(server, "xterm-kitty", {"g;", "\\graph", "\\graph image"});
  EXPECT_NE(shown_after(screen, "\\graph").find("knows"), std::string::npos) << screen;
  EXPECT_EQ(shown_after(screen, "\\graph").find("\x1b_G"), std::string::npos) << screen;
  EXPECT_NE(shown_after(screen, "\\graph image").find("\x1b_G"), std::string::npos) << screen;

  env_["ZEMBROVA_GRAPH_VIEW"] = "off";
  screen = on_terminal(server, "xterm", {"g;", "\\graph", "\\graph text"});
  EXPECT_EQ(shown_after(screen, "\\graph"),
            "\\graph: graph_view is off; \\graph text or \\graph image draws the graph\n");
  EXPECT_NE(shown_after(screen, "\\graph text").find("lives_in"), std::string::npos) << screen;
}

// Without a graph to draw (nothing ran yet, a result without graph elements, a failed statement)
// one line says so; a statement after \graph runs it without showing its rows, and draws its
// graph.
TEST_F(GraphTest, NothingToDrawAndAStatementToDraw) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result =
      run_piped(server, "\\graph\nRETURN 1;\n\\graph\ng;\nnope;\n\\graph\n\\graph g;\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  const std::string none = "\\graph: the last result has no graph to draw\n";
  EXPECT_EQ(result.err, none + none + none);
  EXPECT_NE(result.out.find("error: no such thing\n"), std::string::npos) << result.out;
  // The tables of RETURN 1 and the first g, then the drawing of the second alone.
  const std::string drawing = result.out.substr(result.out.rfind("error: no such thing"));
  EXPECT_EQ(drawing.find("start executing statement"), std::string::npos) << result.out;
  EXPECT_EQ(drawing.find("+---"), std::string::npos) << result.out;
  EXPECT_NE(drawing.find("lives_in"), std::string::npos) << result.out;
  EXPECT_EQ(queries_seen(server),
            (std::vector<std::string>{"RETURN 1;", "g;", "g;", "nope;", "g;", "g;"}));
}

// A graph of more vertices than a text drawing shows readably, or one drawn wider than the
// terminal (80 columns without one), is not drawn: one line gives its size and the way to a file.
TEST_F(GraphTest, AGraphAboveTheTextBoundIsNotDrawn) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result = run_piped(server, "big;\n\\graph\nwide;\n\\graph\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.err,
            "\\graph: the graph of 81 vertices and 80 edges is too big to draw as text; \\graph "
            "FILE.svg (or .png, .pdf) writes it to a file\n"
            "\\graph: the graph of 3 vertices and 2 edges is drawn wider than the terminal's 80 "
            "columns; \\graph FILE.svg (or .png, .pdf) writes it to a file\n");
}

// \graph FILE writes the picture by the file's extension: an SVG that an XML parser reads with
// every label in it, and the dot format's text as the dot format writes it.
TEST_F(GraphTest, FilesByTheirExtension) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult result =
      run_piped(server,
                "schema;\ng;\n\\graph g.SVG\n\\graph g.dot\n\\graph g.graphml\n\\graph g.png\n"
                "\\graph g.pdf\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_EQ(result.err, "");
  const std::filesystem::path home = home_.path();
  const std::string prompt(kStatusPrompt);
  EXPECT_TRUE(result.out.ends_with(
      prompt + "graph written to g.SVG\n" + prompt + "graph written to g.dot\n" + prompt +
      "graph written to g.graphml\n" + prompt + "graph written to g.png\n" + prompt +
      "graph written to g.pdf\n" + prompt))
      << result.out;
  const ProcessResult texts =
      run_process("/usr/bin/python3", {"-c", kSvgTexts, (home / "g.SVG").string()}, {});
  ASSERT_EQ(texts.exit_code, 0) << texts.err;
  for (const char* text : {"person", "city", "knows", "lives_in", "name: Ann", "name: Bob"}) {
    EXPECT_NE(texts.out.find(std::string(text) + "\n"), std::string::npos) << text << texts.out;
  }
  const std::string dot = home_.read_file("g.dot");
  EXPECT_TRUE(dot.starts_with("digraph {\n")) << dot;
  EXPECT_NE(dot.find("n1 [label=\"person\\n1\\nname: Ann\\nage: 31\""), std::string::npos) << dot;
  const std::string graphml = home_.read_file("g.graphml");
  EXPECT_NE(graphml.find("<data key=\"v_label\">city</data>"), std::string::npos) << graphml;
  EXPECT_TRUE(graphml.ends_with("</graphml>\n")) << graphml;
  EXPECT_TRUE(home_.read_file("g.png").starts_with(kPngSignature));
  EXPECT_TRUE(home_.read_file("g.pdf").starts_with("%PDF-"));
}

// \graph open writes a private SVG and hands its path to $BROWSER when there is a desktop; else,
// or when the browser cannot be started, it says where the file is.
TEST_F(GraphTest, OpenHandsATemporarySvgToTheBrowser) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir tools;
  const std::filesystem::path opened = tools.path() / "opened";
  // The browser writes its arguments and the console's variables it was given.
  const std::filesystem::path browser = tools.write_file(
      "browser", "#!/bin/sh\n{ printf '%s\\n' \"$@\"; env | grep '^ZEMBROVA_'; } > " +
                     opened.string() + ".part; mv " + opened.string() + ".part " +
                     opened.string() + "\n");
  std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
  env_["TMPDIR"] = tools.path().string();
  env_["DISPLAY"] = std::nullopt;
  env_["WAYLAND_DISPLAY"] = std::nullopt;
  ProcessResult result = run_piped(server, "g;\n\\graph open\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  const std::string prefix = "the picture is in " + tools.path().string() + "/zembrova-graph-";
  const std::size_t at = result.out.find(prefix);
  ASSERT_NE(at, std::string::npos) << result.out;
  const std::string path = result.out.substr(at + 18, result.out.find(".svg", at) + 4 - at - 18);
  EXPECT_EQ(result.out.substr(at + 18 + path.size()),
            " (no desktop to open it on)\n" + std::string(kStatusPrompt));
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0) << path;
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  env_["DISPLAY"] = ":0";
  env_["BROWSER"] = browser.string();
  result = run_piped(server, "g;\n\\graph open\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_NE(result.out.find(", opened with " + browser.string() + "\n"), std::string::npos)
      << result.out;
  // The browser runs on its own: wait for the file it writes last.
  const auto deadline = std::chrono::steady_clock::now() + kExtrasWait;
  while (!std::filesystem::exists(opened) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Its one argument, the SVG's path, and none of the console's variables.
  const std::string argument = tools.read_file("opened");
  ASSERT_TRUE(argument.ends_with(".svg\n")) << argument;
  EXPECT_EQ(std::count(argument.begin(), argument.end(), '\n'), 1) << argument;
  const ProcessResult texts = run_process(
      "/usr/bin/python3", {"-c", kSvgTexts, argument.substr(0, argument.size() - 1)}, {});
  EXPECT_EQ(texts.exit_code, 0) << texts.err;
  EXPECT_NE(texts.out.find("lives_in\n"), std::string::npos) << texts.out;

  const std::string missing = (tools.path() / "no-browser").string();
  env_["BROWSER"] = missing;
  result = run_piped(server, "g;\n\\graph open\n");
  EXPECT_EQ(result.exit_code, 0) << result.describe();
  EXPECT_TRUE(result.err.starts_with("\\graph: cannot start " + missing +
                                     " (No such file or directory); the picture is in " +
                                     tools.path().string() + "/zembrova-graph-"))
      << result.err;
}

// Ctrl+C ends a layout that would never end by itself, and the console goes on.
TEST_F(GraphTest, CtrlCEndsALayout) {
  StandinServer server(kGraphScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir tools;
  const std::filesystem::path started = tools.path() / "started";
  // The layout programs, first on PATH: they say they have started, then sleep.
  for (const char* program : {"graph-easy", "dot"}) {
    const std::filesystem::path fake =
        tools.write_file(program, "#!/bin/sh\n: > " + started.string() + "\nexec sleep 600\n");
    std::filesystem::permissions(fake, std::filesystem::perms::owner_all);
  }
  env_["PATH"] = tools.path().string() + ":" + std::getenv("PATH");
  auto console = start_console(server, {}, "xterm");
  ASSERT_TRUE(console);
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("g;\r");
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("\\graph\r");
  const auto deadline = std::chrono::steady_clock::now() + kExtrasWait;
  while (!std::filesystem::exists(started) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(std::filesystem::exists(started)) << console->output();
  console->type("\x03");
  // Ended by Ctrl+C, not by the layouts' time limit of 5 s.
  ASSERT_TRUE(console->wait_for("\\graph: graph-easy was cancelled\r\n", kExtrasWait))
      << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("RETURN 1;\r");
  ASSERT_TRUE(console->wait_for("total rows 1", kExtrasWait)) << console->output();
  ASSERT_TRUE(console->wait_for(kStatusPrompt, kExtrasWait)) << console->output();
  console->type("quit\r");
  const ProcessResult result = console->wait_exit(kExtrasWait);
  EXPECT_EQ(result.exit_code, 0) << result.out;
}

}  // namespace
}  // namespace zembrova
