#include "text/statement_tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "text/statement_scanner.h"

namespace zembrova::text {
namespace {

// The tokens of a text other than blanks, each as its class's short name and its text, brackets
// and signs as their text alone; a token the text ends inside of is marked with "…".
std::vector<std::string> shown(std::string_view text) {
  static constexpr std::string_view kNames[] = {"",   "kw", "id", "lb", "el", "pr", "st", "nm",
                                                "nu", "pa", "co", "",   "",   "",   "pc", "cm"};
  std::vector<std::string> out;
  for (const Token& token : statement_tokens(text)) {
    if (token.kind == TokenKind::kSpace) continue;
    const std::string_view name = kNames[static_cast<std::size_t>(token.kind)];
    std::string item = name.empty() ? "" : std::string(name) + ":";
    item += text.substr(token.begin, token.end - token.begin);
    if (!token.closed) item += "…";
    out.push_back(item);
  }
  return out;
}

struct Case {
  std::string text;
  std::vector<std::string> tokens;
};

void expect_tokens(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.tokens) << c.text;
}

TEST(StatementTokensTest, LabelsBelongToTheInnermostBracket) {
  expect_tokens({
      {"MATCH (p:person) RETURN p.name",
       {"kw:MATCH", "(", "id:p", ":", "lb:person", ")", "kw:RETURN", "id:p", ".", "pr:name"}},
      {"(:a:b)", {"(", ":", "lb:a", ":", "lb:b", ")"}},
      {"( p : person )", {"(", "id:p", ":", "lb:person", ")"}},
      {"(n:A|B)", {"(", "id:n", ":", "lb:A", "|", "lb:B", ")"}},
      {"-[:knows]->", {"-", "[", ":", "el:knows", "]", "-", ">"}},
      {"[e:a|b]", {"[", "id:e", ":", "el:a", "|", "el:b", "]"}},
      {"(a)-[:x]-(b:y)",
       {"(", "id:a", ")", "-", "[", ":", "el:x", "]", "-", "(", "id:b", ":", "lb:y", ")"}},
      // In a map the word before ":" is a key and the one after a value, never a label.
      {"(p:person {name: 'x', age: n, ok: true})",
       {"(", "id:p", ":", "lb:person", "{", "pr:name", ":", "st:'x'", ",", "pr:age", ":", "id:n",
        ",", "pr:ok", ":", "kw:true", "}", ")"}},
      {"({a: 1}:x)", {"(", "{", "pr:a", ":", "nu:1", "}", ":", "lb:x", ")"}},
      {"[e {since: 2}]", {"[", "id:e", "{", "pr:since", ":", "nu:2", "}", "]"}},
      {"RETURN {limit :x}", {"kw:RETURN", "{", "pr:limit", ":", "id:x", "}"}},
      // Outside brackets ":" makes no label; a bracket in a string opens nothing.
      {"a:b", {"id:a", ":", "id:b"}},
      {"('[' :x)", {"(", "st:'['", ":", "lb:x", ")"}},
      // A closing bracket without its opening one leaves the open ones as they were.
      {"(]:x)", {"(", "]", ":", "lb:x", ")"}},
      // A comment between counts for nothing.
      {"(p: /* c */ q)", {"(", "id:p", ":", "co:/* c */", "lb:q", ")"}},
  });
}

TEST(StatementTokensTest, PropertiesNumbersAndParameters) {
  expect_tokens({
      {"p.name", {"id:p", ".", "pr:name"}},
      {"p.`odd name`.x", {"id:p", ".", "nm:`odd name`", ".", "pr:x"}},
      {"p {.name, .age}", {"id:p", "{", ".", "pr:name", ",", ".", "pr:age", "}"}},
      {"p.match", {"id:p", ".", "pr:match"}},
      {"1 12 1.5 1e-3 1.5E+3 0x1F 0XaB",
       {"nu:1", "nu:12", "nu:1.5", "nu:1e-3", "nu:1.5E+3", "nu:0x1F", "nu:0XaB"}},
      {"[1..n]", {"[", "nu:1", ".", ".", "id:n", "]"}},
      {"1.x 1e 0x 2abc", {"nu:1", ".", "pr:x", "nu:1", "id:e", "nu:0", "id:x", "nu:2", "id:abc"}},
      {"$name $1 $ $a_b", {"pa:$name", "pa:$1", "pa:$", "pa:$a_b"}},
      {"x1 _y", {"id:x1", "id:_y"}},
  });
}

TEST(StatementTokensTest, KeywordsInAnyCase) {
  expect_tokens({
      {"match Return wHeRe matches", {"kw:match", "kw:Return", "kw:wHeRe", "id:matches"}},
      {"ORDER BY n.count DESC;", {"kw:ORDER", "kw:BY", "id:n", ".", "pr:count", "kw:DESC", ";"}},
  });
  const std::span<const std::string_view> keywords = statement_keywords();
  EXPECT_TRUE(std::is_sorted(keywords.begin(), keywords.end()));
  for (std::string_view keyword : keywords) {
    EXPECT_TRUE(std::none_of(keyword.begin(), keyword.end(), [](char c) { return c >= 'a'; }))
        << keyword;
    EXPECT_EQ(shown(keyword), std::vector<std::string>{"kw:" + std::string(keyword)});
  }
}

TEST(StatementTokensTest, StringsNamesAndCommentsAreTheScannersRegions) {
  expect_tokens({
      {R"(RETURN 'it''s', "a\"b", 'c\'d')",
       {"kw:RETURN", R"(st:'it''s')", ",", R"(st:"a\"b")", ",", R"(st:'c\'d')"}},
      {"RETURN 'a;b'; // done;", {"kw:RETURN", "st:'a;b'", ";", "co:// done;"}},
      {"a // x\nb", {"id:a", "co:// x", "id:b"}},
      {"a /* x\n; */ b", {"id:a", "co:/* x\n; */", "id:b"}},
      {"`a``b` x", {"nm:`a``b`", "id:x"}},
      // Left open: the token runs to the end of the text.
      {"RETURN 'abc", {"kw:RETURN", "st:'abc…"}},
      {"RETURN \"a\\", {"kw:RETURN", "st:\"a\\…"}},
      {"x /* never", {"id:x", "co:/* never…"}},
      {"`open", {"nm:`open…"}},
      {"a/b", {"id:a", "/", "id:b"}},
  });
}

TEST(StatementTokensTest, ProcedureWordsAsTheConsoleFindsThem) {
  expect_tokens({
      {"CREATE PROC p BEGIN RETURN 1; END;",
       {"pc:CREATE", "pc:PROC", "id:p", "kw:BEGIN", "kw:RETURN", "nu:1", ";", "kw:END", ";"}},
      {"call\tproc p;", {"pc:call", "pc:proc", "id:p", ";"}},
      {"Call\nProc p", {"pc:Call", "pc:Proc", "id:p"}},
      {"call\u3000proc p", {"pc:call", "pc:proc", "id:p"}},
      // Inside longer words too, as the console reads them: the whole words are marked.
      {"recall procedures", {"pc:recall", "pc:procedures"}},
      {"call procreate proc", {"pc:call", "pc:procreate", "pc:proc"}},
      // Only in plain text, and only as a pair.
      {"CALL 'x' PROC", {"kw:CALL", "st:'x'", "kw:PROC"}},
      {"create /**/ proc", {"kw:create", "co:/**/", "kw:proc"}},
      {"RETURN 'call proc'", {"kw:RETURN", "st:'call proc'"}},
      {"CREATE (p:PROC)", {"kw:CREATE", "(", "id:p", ":", "lb:PROC", ")"}},
      {"callproc", {"id:callproc"}},
  });
}

TEST(StatementTokensTest, CommandLinesAndScripts) {
  expect_tokens({
      {"\\set x 'a;b", {"cm:\\set x 'a;b"}},
      {" \t\\help (", {"cm:\\help ("}},
      {"\n\\x", {"\\", "id:x"}},
      {"RETURN 1 \\gset", {"kw:RETURN", "nu:1", "\\", "id:gset"}},
      // Names in any script; Unicode white space is a blank as for the console.
      {"MATCH (人:人物 {名前: '東京'}) RETURN 人.名前",
       {"kw:MATCH", "(", "id:人", ":", "lb:人物", "{", "pr:名前", ":", "st:'東京'", "}", ")",
        "kw:RETURN", "id:人", ".", "pr:名前"}},
      {"straße\u00a0x\u200by", {"id:straße", "id:x\u200by"}},
  });
  EXPECT_EQ(command_begin("  \\x"), 2u);
  EXPECT_EQ(command_begin("\t\\"), 1u);
  EXPECT_EQ(command_begin("x \\y"), std::string_view::npos);
  EXPECT_EQ(command_begin("\n\\y"), std::string_view::npos);
  EXPECT_EQ(command_begin(""), std::string_view::npos);
}

TEST(StatementTokensTest, TokensMakeUpTheTextAndSemicolonsEndStatements) {
  const std::vector<std::string> texts = {
      "",
      "MATCH (p:person {name: 'a;b'})-[:knows]->(q) /* ; */ RETURN p.name; // ;\nRETURN 1;",
      "  \t\n ",
      "RETURN \"x\" ;; 'open ;",
      "a\u3000\u3000b",
  };
  for (const std::string& text : texts) {
    const std::vector<Token> tokens = statement_tokens(text);
    std::size_t at = 0;
    std::vector<std::size_t> ends;
    for (const Token& token : tokens) {
      EXPECT_EQ(token.begin, at) << text;
      EXPECT_LT(token.begin, token.end) << text;
      at = token.end;
      if (token.kind == TokenKind::kSign && text[token.begin] == ';') ends.push_back(token.begin);
    }
    EXPECT_EQ(at, text.size()) << text;
    // The ";" signs are exactly where the statement split cuts.
    std::vector<std::size_t> cuts;
    const std::vector<std::string_view> pieces = split_plain(text, ";");
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
      cuts.push_back(static_cast<std::size_t>(pieces[i].data() - text.data()) + pieces[i].size());
    }
    EXPECT_EQ(ends, cuts) << text;
  }
}

}  // namespace
}  // namespace zembrova::text
