#include "text/control_chars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zembrova::text {
namespace {

struct VisibleCase {
  std::string text;
  std::string visible;
};

// Every case is also checked eight bytes to the right of a plain prefix, so that each control
// character is found both in the bytes tested one by one and inside a word of eight.
const std::vector<VisibleCase>& visible_cases() {
  static const std::vector<VisibleCase> cases = {
      {"", ""},
      {"plain text, long enough for words", "plain text, long enough for words"},
      {"a\\b", "a\\b"},  // a backslash stays one
      {"red\x1b[31mRED\x1b[0m", "red\\x1B[31mRED\\x1B[0m"},
      {"tab\there", "tab\\there"},
      {"cr\rX", "cr\\rX"},
      {"line\nfeed\n", "line\nfeed\n"},  // a line feed stays a line break
      {"crlf\r\n", "crlf\\r\n"},
      {"bell\a", "bell\\x07"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"\x01\x1f", "\\x01\\x1F"},
      {"del\x7f", "del\\x7F"},
      {"title \x1b]0;x\x07", "title \\x1B]0;x\\x07"},
      {"clip \x1b]52;c;aGk=\x07", "clip \\x1B]52;c;aGk=\\x07"},
      {"csi \xc2\x9b"
       "2J",
       "csi \\u009B2J"},
      {"nel \xc2\x85 pad \xc2\x80\xc2\x9f", "nel \\u0085 pad \\u0080\\u009F"},
      // Neighbours in UTF-8 that are no control characters.
      {"\xc2\xa0 nbsp, \xc2\x7f", "\xc2\xa0 nbsp, \xc2\\x7F"},
      {"\xe4\xb8\xad\x1b\xe6\x96\x87", "\xe4\xb8\xad\\x1B\xe6\x96\x87"},
      {"\xc3\x85 \xe2\x80\x85 \xf0\x9f\x98\x80", "\xc3\x85 \xe2\x80\x85 \xf0\x9f\x98\x80"},
      // Ill-formed UTF-8 is left as it is, a C1 sequence after it included.
      {"\xff\xfe bad \xc2", "\xff\xfe bad \xc2"},
      {"\xe4\xb8 cut, \x80 alone", "\xe4\xb8 cut, \x80 alone"},
      {"\xe4\xc2\x85", "\xe4\\u0085"},
  };
  return cases;
}

TEST(ControlChars, AppendVisible) {
  for (const VisibleCase& c : visible_cases()) {
    for (const std::string& prefix : {std::string(), std::string("12345678")}) {
      const std::string text = prefix + c.text;
      std::string out = "kept:";
      append_visible(out, text);
      EXPECT_EQ(out, "kept:" + prefix + c.visible) << text;
      EXPECT_EQ(has_control_chars(text), c.visible != c.text) << text;
      std::string shown = "kept:";
      append_shown(shown, text, Controls::kVisible);
      EXPECT_EQ(shown, out) << text;
      std::string as_they_are = "kept:";
      append_shown(as_they_are, text, Controls::kAsTheyAre);
      EXPECT_EQ(as_they_are, "kept:" + text) << text;
    }
  }
}

TEST(ControlChars, MakeVisibleRewritesOnlyFromTheOffset) {
  for (const VisibleCase& c : visible_cases()) {
    std::string text = "\x1b[0m" + c.text;
    make_visible(text, 4);
    EXPECT_EQ(text, "\x1b[0m" + c.visible) << c.text;
  }
}

TEST(ControlChars, SomeCanBeLeftToTheFormat) {
  struct Case {
    Rewrite rewrite;
    std::string visible;
  };
  const std::vector<Case> cases = {
      {Rewrite::kAll, "a\\tb\\rc\\x1B\\u0085\\r\n\\r"},
      {Rewrite::kAllButLineEnds, "a\\tb\\rc\\x1B\\u0085\r\n\\r"},
      {Rewrite::kAllButTabAndReturn, "a\tb\rc\\x1B\\u0085\r\n\r"},
  };
  for (const Case& c : cases) {
    std::string text = "a\tb\rc\x1b\xc2\x85\r\n\r";
    make_visible(text, 0, c.rewrite);
    EXPECT_EQ(text, c.visible) << static_cast<int>(c.rewrite);
  }
}

TEST(ControlChars, JsonKeepsItsTokensAndEscapesDelAndC1) {
  const std::vector<VisibleCase> cases = {
      {R"({"a":"x\u001b"})", R"({"a":"x\u001b"})"},
      {"{\"a\":\"d\x7f\",\"b\":[\"\xc2\x9b\xc2\x85\"]}", R"({"a":"d\u007f","b":["\u009b\u0085"]})"},
      {"[\"\xe4\xb8\xad\xc2\xa0\"]", "[\"\xe4\xb8\xad\xc2\xa0\"]"},
      // Tabs and line ends between tokens are JSON white space, not in strings: kept.
      {"{\t\"a\":\r\n1}", "{\t\"a\":\r\n1}"},
  };
  for (const VisibleCase& c : cases) {
    std::string json = "1\x7f" + c.text;
    make_json_visible(json, 2);
    EXPECT_EQ(json, "1\x7f" + c.visible) << c.text;
  }
}

}  // namespace
}  // namespace zembrova::text
