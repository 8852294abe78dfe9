#include "console/procedures.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "client/proc_manager.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

TEST(ExtractProcInfoTest, AcceptsDefinitionsAndReportsEachInvalidForm) {
  struct Case {
    std::string definition;  // as typed; upper-cased before parsing, as the loop does
    std::optional<ProcDefinition> parsed;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"create proc p1 begin match (n) return n; match (m) return m; end;",
       ProcDefinition{"P1", " MATCH (N) RETURN N; MATCH (M) RETURN M; "}, ""},
      // Without "END;" the whole rest is the body; after the first "END;" everything is dropped.
      {"create proc p2 begin match (n) return n;", ProcDefinition{"P2", " MATCH (N) RETURN N;"},
       ""},
      {"create proc p3 begin\nmatch (n) return n; end; end; junk",
       ProcDefinition{"P3", "\nMATCH (N) RETURN N; "}, ""},
      // The name is the third word as it stands; the first two words are not checked.
      {"create proc p4; begin match (n) return n; end;",
       ProcDefinition{"P4;", " MATCH (N) RETURN N; "}, ""},
      {"make a q begin x end;", ProcDefinition{"Q", " X "}, ""},
      {"create proc stra\u00dfe begin match (n) return 'ann'; end;",
       ProcDefinition{"STRASSE", " MATCH (N) RETURN 'ANN'; "}, ""},
      {"create\u3000proc\u3000p5\u3000begin x;end;", ProcDefinition{"P5", " X;"}, ""},
      // "BEGIN" is searched as plain text, also inside longer words.
      {"create proc p6 begin return 'beginning'; end;", std::nullopt,
       "Attention: Create proc_name ...\n"},
      {"create proc a begin x; end; create proc b begin y; end;", std::nullopt,
       "Attention: Create proc_name ...\n"},
      {"create proc p7 match (n) return n;", std::nullopt, "Attention: Create proc_name ...\n"},
      {"create proc begin match (n) return n; end;", std::nullopt,
       "Attention: invalid proc name [\"CREATE\", \"PROC\"]\n"},
      {"create proc p8 extra begin x; end;", std::nullopt,
       "Attention: invalid proc name [\"CREATE\", \"PROC\", \"P8\", \"EXTRA\"]\n"},
      {"create proc \"q\\ z begin x; end;", std::nullopt,
       "Attention: invalid proc name [\"CREATE\", \"PROC\", \"\\\"Q\\\\\", \"Z\"]\n"},
      {"create proc p9 beginend;", std::nullopt, "Attention: proc body is empty\n"},
      {"create proc p9 begin", std::nullopt, "Attention: proc body is empty\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::optional<ProcDefinition> parsed = extract_proc_info(text::to_upper(c.definition), out);
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.definition;
    if (parsed) {
      EXPECT_EQ(parsed->name, c.parsed->name) << c.definition;
      EXPECT_EQ(parsed->body, c.parsed->body) << c.definition;
    }
    EXPECT_EQ(out.str(), c.printed) << c.definition;
  }
}

// Records the statements a call runs, failing those listed in `failing`.
struct RecordingRunner {
  std::vector<std::string> ran;
  std::vector<std::string> failing;

  BodyStatementRunner runner() {
    return [this](std::string_view statement) {
      ran.emplace_back(statement);
      for (const std::string& f : failing) {
        if (f == statement)
          return RunOutcome::failed(ErrorCode(ErrorKind::InvalidStatement, "bad"));
      }
      return RunOutcome::finished();
    };
  }
};

TEST(ProcedureTest, DefinitionThenCallRunsTrimmedBodyStatementsInOrder) {
  ProcManager store;
  std::ostringstream out;
  define_proc(
      text::to_upper("create proc p1 begin match (n) return n;\n ; match (m) return m; end;"),
      store, out);
  EXPECT_EQ(out.str(), "Create proc 'P1' successfully\n");

  RecordingRunner runner;
  runner.failing = {"MATCH (N) RETURN N"};
  out.str("");
  call_proc("CALL PROC P1;", store, runner.runner(), out);
  // The first statement fails; the procedure goes on and still reports success.
  EXPECT_EQ(runner.ran, (std::vector<std::string>{"MATCH (N) RETURN N", "MATCH (M) RETURN M"}));
  EXPECT_EQ(out.str(), "proc 'CALL PROC P1;' executed successfully\n");
}

TEST(ProcedureTest, RedefinitionReplacesTheBody) {
  ProcManager store;
  std::ostringstream out;
  define_proc("CREATE PROC P BEGIN OLD; END;", store, out);
  define_proc("CREATE PROC P BEGIN NEW; END;", store, out);
  RecordingRunner runner;
  call_proc("CALL PROC P;", store, runner.runner(), out);
  EXPECT_EQ(runner.ran, std::vector<std::string>{"NEW"});
}

TEST(ProcedureTest, InvalidDefinitionStoresNothing) {
  ProcManager store;
  std::ostringstream out;
  define_proc("CREATE PROC BEGIN X; END;", store, out);
  define_proc("CREATE PROC Q BEGIN", store, out);
  EXPECT_EQ(out.str(),
            "Attention: invalid proc name [\"CREATE\", \"PROC\"]\n"
            "Attention: proc body is empty\n");
  EXPECT_FALSE(store.get_proc("Q"));
  EXPECT_FALSE(store.get_proc("BEGIN"));
}

TEST(ProcedureTest, FailedCallsQuoteTheWholeCall) {
  ProcManager store;
  store.insert("P1", " X; ");
  store.insert("P4;", " Y; ");
  struct Case {
    std::string call;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"CALL PROC P1 ;",
       "Attention: invalid call proc CALL PROC P1 ;\nproc CALL PROC P1 ; executed fail\n"},
      {"CALL PROC;", "Attention: invalid call proc CALL PROC;\nproc CALL PROC; executed fail\n"},
      {"CALL PROC NOPE;", "proc CALL PROC NOPE; executed fail\n"},
      // Every trailing ";" is stripped from the name, so a name ending in ";" is unreachable.
      {"CALL PROC P4;;", "proc CALL PROC P4;; executed fail\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    RecordingRunner runner;
    call_proc(c.call, store, runner.runner(), out);
    EXPECT_EQ(out.str(), c.printed) << c.call;
    EXPECT_TRUE(runner.ran.empty()) << c.call;
  }
}

TEST(ProcedureTest, NameCheckIgnoresTheFirstTwoWords) {
  ProcManager store;
  store.insert("P1", "X;");
  std::ostringstream out;
  RecordingRunner runner;
  call_proc("RUN ANY P1;;", store, runner.runner(), out);
  EXPECT_EQ(runner.ran, std::vector<std::string>{"X"});
  EXPECT_EQ(out.str(), "proc 'RUN ANY P1;;' executed successfully\n");
}

}  // namespace
}  // namespace zembrova::console
