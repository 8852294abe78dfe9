// \graph with the interactive extras on: nothing to draw, a graph too big to draw as text, a
// statement drawn, and the graph written to files or opened in a browser.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e/graph_console.h"

namespace zembrova {
namespace {

using testing::GraphTest;
using testing::kExtrasWait;
using testing::kGraphScenario;
using testing::kPngSignature;
using testing::kStatusPrompt;
using testing::kSvgTexts;
using testing::ProcessResult;
using testing::queries_seen;
using testing::run_process;
using testing::StandinServer;
using testing::TempDir;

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
                     opened.string() + ".part; mv " + opened.string() + ".part " + opened.string() +
                     "\n");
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
}  // namespace
}  // namespace zembrova
