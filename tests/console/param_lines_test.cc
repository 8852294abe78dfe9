// The console lines that change the statement parameters: which lines they are, what each does
// to the parameters, and how a statement file is cut around them.
#include "console/param_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {
namespace {

TEST(ParamLinesTest, WhichLinesChangeParameters) {
  for (std::string_view line : {"\\set", "\\set x 1", "  \\unset x", "\\set\tx", "\\unset"}) {
    EXPECT_TRUE(is_param_line(line)) << line;
  }
  for (std::string_view line :
       {"\\settings", "\\sets x", "set x 1", "RETURN '\\set x'", "\\Set x", "\\gset", ""}) {
    EXPECT_FALSE(is_param_line(line)) << line;
  }
}

// The value is the rest of the line after the one blank that ends the name, as it is.
TEST(ParamLinesTest, SetTakesTheRestOfTheLineAsItIs) {
  struct Case {
    std::string_view line;
    std::string_view name;
    std::string_view value;
  };
  const Case cases[] = {
      {"\\set x 1", "x", "1"},
      {"\\set   x hello world", "x", "hello world"},
      {"\\set x  two blanks first ", "x", " two blanks first "},
      {"\\set x", "x", ""},
      {"\\set x ", "x", ""},
      {"\\set x\tit's \"quoted\" ünï", "x", "it's \"quoted\" ünï"},
  };
  for (const Case& c : cases) {
    ParamMap params;
    const auto done = apply_param_line(c.line, params);
    ASSERT_TRUE(done) << c.line << ": " << done.error();
    EXPECT_EQ(*done, "");
    ASSERT_EQ(params.size(), 1u) << c.line;
    EXPECT_EQ(params.begin()->first, c.name);
    EXPECT_EQ(params.begin()->second.value, c.value) << c.line;
    EXPECT_EQ(params.begin()->second.origin.describe(), "\\set");
  }
}

TEST(ParamLinesTest, UnsetListAndRefusals) {
  ParamMap params;
  ASSERT_TRUE(apply_param_line("\\set b 2", params));
  ASSERT_TRUE(apply_param_line("\\set a", params));
  EXPECT_EQ(apply_param_line("\\set", params), "a = \"\"  (\\set)\nb = \"2\"  (\\set)\n");
  EXPECT_EQ(apply_param_line("\\unset a", params), "");
  // A name that is not set is no fault: afterwards it is not set either.
  EXPECT_EQ(apply_param_line("\\unset never", params), "");
  EXPECT_EQ(apply_param_line("  \\set  ", params), "b = \"2\"  (\\set)\n");

  const std::string rule = " (1 to 64 letters, digits and _, not starting with a digit)";
  const std::pair<std::string_view, std::string> refusals[] = {
      {"\\set 1x v", "\\set: invalid parameter name \"1x\"" + rule},
      {"\\set a-b v", "\\set: invalid parameter name \"a-b\"" + rule},
      {"\\unset", "\\unset: expects a parameter name"},
      {"\\unset a b", "\\unset: expects only a parameter name"},
  };
  for (const auto& [line, refusal] : refusals) {
    EXPECT_EQ(apply_param_line(line, params), tl::unexpected(refusal)) << line;
  }
  EXPECT_EQ(params.size(), 1u);
  EXPECT_EQ(params.at("b").value, "2");
}

TEST(ParamLinesTest, AFileIsCutAtItsParameterLines) {
  const std::string text =
      "\\set x 1\r\nRETURN 1;\nRETURN 2\n  \\unset x\nMATCH (n)\nRETURN n;\n\\set y two words";
  const std::vector<FilePiece> pieces = file_pieces(text);
  ASSERT_EQ(pieces.size(), 5u);
  const std::pair<bool, std::string_view> expected[] = {
      {true, "\\set x 1"},         {false, "RETURN 1;\nRETURN 2\n"},
      {true, "  \\unset x"},       {false, "MATCH (n)\nRETURN n;\n"},
      {true, "\\set y two words"},
  };
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i].param_line, expected[i].first) << i;
    EXPECT_EQ(pieces[i].text, expected[i].second) << i;
  }
  // A text without such lines is one piece, as it is.
  const std::vector<FilePiece> plain = file_pieces("RETURN 1;\n\\x on\n");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, "RETURN 1;\n\\x on\n");
  EXPECT_FALSE(plain[0].param_line);
  EXPECT_TRUE(file_pieces("").empty());
}

}  // namespace
}  // namespace zembrova::console
