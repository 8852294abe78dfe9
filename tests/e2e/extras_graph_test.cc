// \graph with the interactive extras on: the last result's graph drawn on the terminal, as text
// with box-drawing characters or as an image, and a layout ended by Ctrl+C.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/graph_console.h"

namespace zembrova {
namespace {

using testing::base64_decoded;
using testing::columns_of;
using testing::GraphTest;
using testing::has_control_byte;
using testing::kExtrasWait;
using testing::kGraphScenario;
using testing::kPngSignature;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::screen_of;
using testing::shown_after;
using testing::StandinServer;
using testing::TempDir;
using testing::without_queries;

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
