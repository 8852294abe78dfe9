#pragma once
// \graph end to end: the stand-in's results with graphs, and reading what the console drew.
// Shared by the tests of the drawings and of the files.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova::testing {

// "schema;" gives the vertex schema of person (name, age); "g;" persons 1 and 2, the city 10, an
// edge knows from 1 to 2 and a path 1 -knows-> 2 -lives_in-> 10; "hostile;" a vertex and an edge
// whose texts hold control characters; "wide;" a vertex with edges to two others, all with long
// properties; "tall;" a chain of 11 vertices, "big;" one of 81; "nope;"
// fails; every other statement answers a one-cell table.
inline constexpr std::string_view kGraphScenario = R"({"statements": [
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
inline std::string shown_after(const std::string& screen, std::string_view entry) {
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
inline std::string without_queries(const std::string& text) {
  static const std::regex queries("\x1b_G[^\x1b]*\x1b\\\\|\x1b\\[c");
  return std::regex_replace(text, queries, "");
}

// The columns a line takes on the terminal: one per code point (box-drawing characters, like the
// ASCII of the texts, are one column wide).
inline std::size_t columns_of(std::string_view line) {
  return std::count_if(line.begin(), line.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; });
}

// Whether the text holds a control byte other than the line feed: C0, DEL, or a C1 (as UTF-8).
inline bool has_control_byte(std::string_view text) {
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

inline std::string base64_decoded(const std::string& text) {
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

inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Reads an XML file with Python's parser, which refuses anything not well-formed; prints the
// texts of its <text> elements (an SVG's labels), one a line.
inline constexpr const char* kSvgTexts = R"(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for e in root.iter('{http://www.w3.org/2000/svg}text'):
    print(e.text)
)";

class GraphTest : public ExtrasConsole {
 protected:
  // The pictures are read from the screen as written; the line editor's own drawing of what is
  // typed (colours, hints) would split the echoes the tests look for.
  GraphTest() {
    env_["ZEMBROVA_HIGHLIGHT"] = "off";
    env_["ZEMBROVA_HINTS"] = "off";
  }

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

}  // namespace zembrova::testing
