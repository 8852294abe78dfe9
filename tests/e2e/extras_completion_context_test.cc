// Tab completion by context against the demo server: in a fresh session after one SHOW SCHEMA
// result, and after ordinary results. Completion never sends a request.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/extras_console.h"

namespace zembrova {
namespace {

using testing::ExtrasConsole;
using testing::kExtrasWait;
using testing::kStatusPrompt;
using testing::ProcessResult;
using testing::PtyProcess;
using testing::queries_seen;
using testing::StandinServer;
using testing::wait_for_requests;

std::string demo_scenario() {
  std::ifstream file(std::string(ZEMBROVA_SOURCE_DIR) + "/tools/standin/demo.json");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class CompletionContextTest : public ExtrasConsole {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << server_.failure();
    console_ = start_console(server_, {}, "xterm");
    ASSERT_TRUE(console_);
    ready_for(kStatusPrompt);
  }

  // What an entry sends: the statements sent so far are counted, so that a completion after
  // them can tell a request of its own.
  enum class Sends { kOneStatement, kNothing };

  // Types `keys` and Enter, and waits until the editor reads the next line with `prompt` and the
  // server has recorded the statements sent.
  void run(const std::string& keys, Sends sends = Sends::kOneStatement,
           std::string_view prompt = kStatusPrompt) {
    console_->type(keys + "\r");
    ready_for(prompt);
    if (sends == Sends::kOneStatement) ++statements_;
    ASSERT_TRUE(wait_for_requests(server_, "Query", statements_)) << console_->output();
  }
  // Drops the statement being typed (Ctrl+C).
  void drop() {
    console_->type("\x03");
    ready_for(kStatusPrompt);
  }
  void ready_for(std::string_view prompt) {
    ASSERT_TRUE(console_->wait_for(prompt, kExtrasWait)) << console_->output();
    ASSERT_TRUE(console_->wait_until_polling(kExtrasWait)) << console_->output();
  }

  // Types `keys`, which end in Tab Tab, and expects readline's listing of `words` (sorted, each
  // once, in one row of columns); the server has had no request meanwhile. The words may also
  // show before the listing (in a hint from the history, say): the row is looked for line by
  // line.
  void expect_listing(const std::string& keys, const std::vector<std::string>& words) {
    const std::size_t requests = server_.requests().size();
    const std::size_t from = console_->output().size();
    console_->type(keys);
    std::string row = "\n";
    for (const std::string& word : words) row += word + (&word == &words.back() ? " *\r\n" : " +");
    const std::regex listing(row);
    while (!std::regex_search(console_->output().substr(from), listing)) {
      ASSERT_TRUE(console_->wait_for("\n", kExtrasWait)) << keys << console_->output().substr(from);
    }
    EXPECT_EQ(server_.requests().size(), requests) << keys;
  }

  // Types `keys` (with Tabs) and waits until the line drawn shows `shown`, whatever control
  // sequences (colours, cursor moves) the drawing puts between its characters; the server has
  // had no request meanwhile. Each time the last character of `shown` is drawn, the drawing is
  // looked at again.
  void expect_shown(const std::string& keys, const std::string& shown) {
    static const std::regex controls("\x1b\\[[0-9;?]*[A-Za-z]|\r");
    const std::size_t requests = server_.requests().size();
    const std::size_t from = console_->output().size();
    console_->type(keys);
    while (std::regex_replace(console_->output().substr(from), controls, "").find(shown) ==
           std::string::npos) {
      ASSERT_TRUE(console_->wait_for(shown.substr(shown.size() - 1), kExtrasWait))
          << keys << "\n"
          << console_->output().substr(from);
    }
    EXPECT_EQ(server_.requests().size(), requests) << keys;
  }

  // Ends the session; the statements the server was sent.
  std::vector<std::string> quit() {
    console_->type("quit\r");
    const ProcessResult result = console_->wait_exit(kExtrasWait);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    return queries_seen(server_);
  }

  StandinServer server_{demo_scenario()};
  std::unique_ptr<PtyProcess> console_;
  std::size_t statements_ = 0;
};

// SHOW SCHEMA names every label and its properties at once.
TEST_F(CompletionContextTest, CompletesByContextAfterShowSchema) {
  run("SHOW SCHEMA;");
  // Vertex labels after "(p:", then the properties of the label p is bound to.
  expect_listing("MAT\t(p:\t\t", {"city", "person"});
  expect_listing("pe\t) RETURN p.\t\t", {"age", "name"});
  expect_shown("a\t", "age");
  run(";");
  // The same over two lines: the first line binds c.
  run("MATCH (c:ci\t)", Sends::kNothing, "-> ");
  expect_listing("RETURN c.\t\t", {"name", "population"});
  expect_shown("po\t", "population");
  run(";");
  // A name not bound: the property names of every label.
  expect_listing("RETURN x.\t\t", {"age", "name", "population"});
  drop();
  // Keywords elsewhere, in the case typed, with the names learnt.
  expect_shown("ret\tso\t", "return social");
  run(";");
  EXPECT_EQ(quit(), (std::vector<std::string>{"SHOW SCHEMA;", "MATCH (p:person ) RETURN p.age ;",
                                              "MATCH (c:city )\nRETURN c.population ;",
                                              "return social ;"}));
}

// Ordinary results show labels and edge labels, and the columns "x.name" the properties of the
// label x is bound to; the parameters set and the procedures defined complete too.
TEST_F(CompletionContextTest, CompletesByContextAfterOrdinaryResults) {
  run("MATCH (a:person)-[k:knows]->(b:person) RETURN a.name, k, b.name;");
  run("MATCH (c:city) RETURN c.name, c;");
  run("MATCH (a)-[e]->(b) RETURN a, e, b;");
  run("MATCH (p:person) RETURN p.name, p.joined, p.balance, p.profile, p.member_id;");
  run("\\set limit 3", Sends::kNothing);
  run("CREATE PROC tally BEGIN RETURN 5; END;", Sends::kNothing);
  expect_listing("MATCH (x:\t\t", {"city", "person"});
  expect_listing(")-[:\t\t", {"knows", "lives_in"});
  drop();
  expect_listing("MATCH (x)-[x:\t\t", {"knows", "lives_in"});
  drop();
  // The columns named the properties of the label the statement bound: person's are not city's.
  expect_listing("MATCH (x:person) RETURN x.\t\t",
                 {"balance", "joined", "member_id", "name", "profile"});
  drop();
  expect_shown("MATCH (x:ci\t) RETURN x.\t", "x.name");
  run(" LIMIT $li\t;");
  expect_shown("CALL PROC ta\t", "TALLY");
  run(";");
  EXPECT_EQ(quit(),
            (std::vector<std::string>{
                "MATCH (a:person)-[k:knows]->(b:person) RETURN a.name, k, b.name;",
                "MATCH (c:city) RETURN c.name, c;", "MATCH (a)-[e]->(b) RETURN a, e, b;",
                "MATCH (p:person) RETURN p.name, p.joined, p.balance, p.profile, p.member_id;",
                "MATCH (x:city ) RETURN x.name  LIMIT $limit ;", "RETURN 5"}));
}

}  // namespace
}  // namespace zembrova
