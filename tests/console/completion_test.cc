#include "console/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/protocol_rows.h"
#include "support/text_batch.h"
#include "support/value_messages.h"

namespace zembrova::console {
namespace {

using testing::edge;
using testing::edge_schema;
using testing::graph_schema;
using testing::ProtocolRows;
using testing::text;
using testing::TextBatch;
using testing::vertex;
using testing::vertex_schema;
using Words = std::vector<std::string>;

struct Case {
  std::string_view before;
  std::string_view word;
  Words expected;
};

void expect_words(const Completer& completer, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Completer::Completion completion = completer.complete(c.before, c.word);
    EXPECT_EQ(completion.kind, Completer::Kind::kWords) << c.before << c.word;
    EXPECT_EQ(completion.words, c.expected) << c.before << c.word;
  }
}

// A session that has seen SHOW SCHEMA, then an ordinary result.
class CompleterTest : public ::testing::Test {
 protected:
  CompleterTest() {
    procedures_.insert("TALLY", "RETURN 1;");
    procedures_.insert("TOTAL", "RETURN 2;");
    params_["limit"] = {.value = "10", .origin = {}};
    params_["lower"] = {.value = "1", .origin = {}};
    completer_.use_params(params_);
    const ProtocolRows schema(
        {"name", "definition"},
        {{text("social"), graph_schema("social")},
         {text("person"), vertex_schema("person", {"name", "age"})},
         {text("city"), vertex_schema("city", {"name", "population"})},
         {text("knows"), edge_schema("knows", {"since"}, "person", "person")}});
    completer_.begin_result("SHOW SCHEMA;");
    completer_.learn(schema.batch(), {});
    const ProtocolRows rows({"p.nickname", "k"},
                            {{text("Ann"), edge(1, "Person", 2, "robot", "likes")}});
    completer_.begin_result("MATCH (p:person)-[k]->() RETURN p.nickname, k;");
    completer_.learn(rows.batch(), {{7, "town"}});
  }

  ProcManager procedures_;
  ParamMap params_;
  Completer completer_{procedures_};
};

TEST_F(CompleterTest, OffersWhatFitsWhereTheWordStands) {
  expect_words(
      completer_,
      {
          // Statement words in the case typed, with every name learnt.
          {"", "RET", {"RETURN"}},
          {"", "ret", {"return"}},
          {"USE ", "soc", {"social"}},
          {"RETURN ", "nam", {"name"}},  // a property of two labels and a column: offered once
          {"MATCH (p) ", "S", {"SCHEMA", "SET", "SHOW", "SKIP", "STARTS", "since", "social"}},
          // Vertex labels after "(NAME:" and "(:", in the case stored.
          {"MATCH (p:", "", {"Person", "city", "person", "robot"}},
          {"MATCH (:", "p", {"person"}},
          {"MATCH (:", "P", {"Person"}},
          {"MATCH (:", "CI", {"city"}},  // none in the case typed: any case
                                         // Edge labels after "[NAME:", "[:" and "-[:".
          {"MATCH (a)-[:", "", {"knows", "likes"}},
          {"MATCH [k:", "l", {"likes"}},
          // Where no label fits, any name learnt.
          {"MATCH (:", "soc", {"social"}},
          {"MATCH (:", "to", {"town"}},
          {"MATCH (:", "zzz", {}},
          // The properties of the label the statement binds the name to, else every property.
          {"MATCH (p:person) RETURN p.", "", {"age", "name", "nickname"}},
          {"MATCH (c:city) WHERE c.", "", {"name", "population"}},
          {"MATCH ()-[k:knows]-() RETURN k.", "", {"since"}},
          {"MATCH (c:city) RETURN c.", "a", {"age"}},
          {"RETURN x.", "", {"age", "name", "nickname", "population", "since"}},
          // Procedures after CALL PROC; the parameters after "$".
          {"call proc ", "T", {"TALLY", "TOTAL"}},
          {"CALL PROC ", "ta", {"TALLY"}},
          {"RETURN $", "", {"limit", "lower"}},
          {"RETURN $", "LI", {"limit"}},
          // Nothing inside a string or a comment.
          {"RETURN 'Al", "", {}},
          {"RETURN 1 // see ", "p", {}},
          // Commands and their arguments.
          {"", "\\fo", {"\\format"}},
          {"\\x ", "a", {"auto"}},
          {"\\format ", "j", {"jsonl"}},
          {"\\pager ", "o", {"off"}},
      });
  EXPECT_EQ(completer_.complete("\\i ", "ru").kind, Completer::Kind::kFiles);
  EXPECT_EQ(completer_.complete("\\o ", "").kind, Completer::Kind::kFiles);
  EXPECT_FALSE(completer_.complete("CALL PROC ", "").space_after);
  EXPECT_TRUE(completer_.complete("MATCH (:", "").space_after);
}

// The lines of the statement read before the cursor's line count; a "\" on such a line starts
// no command.
TEST_F(CompleterTest, LooksBackOverTheEarlierLines) {
  completer_.set_earlier_lines("\nMATCH (c:city)\nWHERE c.name = 'x'");
  expect_words(completer_, {
                               {"RETURN c.", "", {"name", "population"}},
                               {"\\x ", "au", {}},
                               {"\\x ", "A", {"ALL", "AND", "AS", "ASC", "age"}},
                           });
  completer_.set_earlier_lines("\nRETURN 'it is");
  expect_words(completer_, {{"still a string ", "", {}}});
  completer_.set_earlier_lines("");
  expect_words(completer_, {{"\\x ", "au", {"auto"}}});
}

// A server's value of any size costs the learner no more than its first values.
TEST(CompleterLearningTest, LooksAtTheStartOfAHugeCell) {
  ProcManager procedures;
  Completer completer(procedures);
  std::vector<common::ValueMsg> items = {vertex(1, "person"), vertex(2, std::string(100'000, 'a'))};
  items.resize(70'000, vertex(3, "filler"));
  items.push_back(vertex(4, "hidden"));
  const ProtocolRows rows({"v"}, {{testing::array(items)}});
  completer.learn(rows.batch(), {});
  EXPECT_EQ(completer.complete("MATCH (p:", "").words, (Words{"filler", "person"}));
  EXPECT_EQ(completer.complete("MATCH (p:", "hid").words, Words{});
}

// The names of a session are bounded: the least recently seen go first.
TEST(CompleterLearningTest, KeepsTheMostRecentNames) {
  ProcManager procedures;
  Completer completer(procedures);
  completer.learn(TextBatch({"early", "kept"}, {}), {});
  completer.learn(TextBatch({"kept"}, {}), {});  // seen again: the most recent
  std::vector<std::string> columns;
  for (std::size_t i = 1; i < RecentNames::kSessionBounds.max_names; ++i) {
    columns.push_back("c" + std::to_string(i));
  }
  completer.learn(TextBatch(columns, {}), {});
  EXPECT_EQ(completer.complete("", "ear").words, Words{});
  EXPECT_EQ(completer.complete("", "kep").words, Words{"kept"});
  EXPECT_EQ(completer.complete("", "c1").words.size(), 1'111u);  // c1, c10..c19, ..., c1000..c1999
}

}  // namespace
}  // namespace zembrova::console
