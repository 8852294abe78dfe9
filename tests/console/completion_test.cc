#include "console/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/text_batch.h"

namespace zembrova::console {
namespace {

using testing::TextBatch;

TEST(CompleterTest, CompletesByWhatComesBeforeTheWord) {
  ProcManager procedures;
  procedures.insert("TALLY", "RETURN 1;");
  procedures.insert("TOTAL", "RETURN 2;");
  Completer completer(procedures);
  completer.learn(TextBatch({"p.nickname", "k"},
                            {{"Ann",
                              "eid: [src: [id: 1, label: person], dest: [id: 2, label: person], "
                              "label: knows, _rank: 0], properties: [2015]"},
                             {"Bob", "GraphMsg {\n    graph_name: \"social\",\n}"}}),
                  {{7, "city"}});

  struct Case {
    std::string_view before;
    std::string_view word;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Statement words in the case typed, and the names learnt.
      {"", "RET", {"RETURN"}},
      {"", "ret", {"return"}},
      {"MATCH (p:", "pe", {"person"}},
      {"MATCH (p:", "Pe", {"person"}},  // no name in that case: any case
      {"RETURN p.", "nick", {"nickname"}},
      {"USE ", "soc", {"social"}},
      {"MATCH (c:", "ci", {"city"}},
      {"MATCH ()-[:", "kn", {"knows"}},
      // Commands and their arguments.
      {"", "\\fo", {"\\format"}},
      {"\\x ", "a", {"auto"}},
      {"\\format ", "j", {"jsonl"}},
      {"\\pager ", "o", {"off"}},
      // Procedures after CALL PROC.
      {"call proc ", "T", {"TALLY", "TOTAL"}},
      {"CALL PROC ", "ta", {"TALLY"}},
  };
  for (const Case& c : cases) {
    const Completer::Completion completion = completer.complete(c.before, c.word);
    EXPECT_EQ(completion.kind, Completer::Kind::kWords) << c.before << c.word;
    EXPECT_EQ(completion.words, c.expected) << c.before << c.word;
  }
  EXPECT_EQ(completer.complete("\\i ", "ru").kind, Completer::Kind::kFiles);
  EXPECT_EQ(completer.complete("\\o ", "").kind, Completer::Kind::kFiles);
  EXPECT_FALSE(completer.complete("CALL PROC ", "").space_after);
}

// A server's text of any length costs the learner no more than its first bytes.
TEST(CompleterTest, LearnsFromTheStartOfAHugeCell) {
  ProcManager procedures;
  Completer completer(procedures);
  const std::string letters(100'000, 'a');
  completer.learn(TextBatch({"v"}, {{"label: " + letters + ", label: hidden", "label: person"}}),
                  {});
  EXPECT_EQ(completer.complete("MATCH (p:", "pe").words, std::vector<std::string>{"person"});
  EXPECT_EQ(completer.complete("MATCH (p:", "a").words,
            (std::vector<std::string>{"and", "as", "asc"}));
  EXPECT_EQ(completer.complete("MATCH (p:", "hid").words, std::vector<std::string>{});
}

// The names of a session are bounded: the least recently seen go first.
TEST(CompleterTest, KeepsTheMostRecentNames) {
  ProcManager procedures;
  Completer completer(procedures);
  completer.learn(TextBatch({"early", "kept"}, {}), {});
  completer.learn(TextBatch({"x.kept"}, {}), {});  // seen again: the most recent
  std::vector<std::string> columns;
  for (std::size_t i = 1; i < RecentNames::kSessionBounds.max_names; ++i) {
    columns.push_back("c" + std::to_string(i));
  }
  completer.learn(TextBatch(columns, {}), {});
  EXPECT_EQ(completer.complete("", "ear").words, std::vector<std::string>{});
  EXPECT_EQ(completer.complete("", "kep").words, std::vector<std::string>{"kept"});
  EXPECT_EQ(completer.complete("", "c1").words.size(), 1'111u);  // c1, c10..c19, ..., c1000..c1999
}

}  // namespace
}  // namespace zembrova::console
