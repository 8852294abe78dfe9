/*
 * Follows a procedure from its typed definition to its run: extract_proc_info splits the text into
 * name and body, define_proc stores them in a ProcManager, and call_proc finds the body by name,
 * cuts it into statements and hands them to a BodyStatementRunner. RecordingRunner takes the place
 * of a server and keeps what it was handed. Messages go to a string stream and are compared whole,
 * so any change of wording fails here.
 */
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
    std::string definition;  // as typed
    // Empty when the definition must be refused; `printed` then holds the message.
    std::optional<ProcDefinition> parsed;
    std::string printed;
  };
  // The body starts right after "BEGIN" and stops right before "END;", blanks included: "begin x
  // end;" gives " x ". Positions found in the upper-cased text do not fit the typed text when a
  // letter changes its length: the dotless i of p7 takes two bytes in UTF-8 and its "I" one, so an
  // offset carried over unchanged would start that body one byte early, at the "n".
  const std::vector<Case> cases = {
      // The name is upper-cased, the body kept as typed.
      {"create proc p1 begin match (n) return n; match (m) return m; end;",
       ProcDefinition{"P1", " match (n) return n; match (m) return m; "}, ""},
      // Without "END;" the whole rest is the body; after the first "END;" everything is dropped.
      {"create proc p2 begin match (n) return n;", ProcDefinition{"P2", " match (n) return n;"},
       ""},
      {"create proc p3 begin\nmatch (n) return n; end; end; junk",
       ProcDefinition{"P3", "\nmatch (n) return n; "}, ""},
      // The name is the third word as it stands; the first two words are not checked.
      {"create proc p4; begin match (n) return n; end;",
       ProcDefinition{"P4;", " match (n) return n; "}, ""},
      {"make a q begin x end;", ProcDefinition{"Q", " x "}, ""},
      {"create proc stra\u00dfe begin match (p:Person) return 'Ann'; end;",
       ProcDefinition{"STRASSE", " match (p:Person) return 'Ann'; "}, ""},
      {"create\u3000proc\u3000p5\u3000begin x;end;", ProcDefinition{"P5", " x;"}, ""},
      // The keywords count in any case, as in the upper-cased text ("\u0131" upper-cases to "I").
      {"CREATE PROC P6 BeGiN RETURN 1; EnD;", ProcDefinition{"P6", " RETURN 1; "}, ""},
      {"create proc p7 beg\u0131n return 1; end;", ProcDefinition{"P7", " return 1; "}, ""},
      // ... only in plain text: not in strings, names or comments.
      {"create proc p8 begin return 'end;'; return \"begin\"; end;",
       ProcDefinition{"P8", " return 'end;'; return \"begin\"; "}, ""},
      {"create proc p9 begin match (`begin`) return 1; /* end; */ // begin end;\nend;",
       ProcDefinition{"P9", " match (`begin`) return 1; /* end; */ // begin end;\n"}, ""},
      {"create proc p10 begin return 'it''s end;'; end;",
       ProcDefinition{"P10", " return 'it''s end;'; "}, ""},
      {"create proc p11 begin return 'open end;", ProcDefinition{"P11", " return 'open end;"}, ""},
      // "BEGIN" in plain text counts also inside longer words.
      {"create proc p12 begin return beginning; end;", std::nullopt,
       "Attention: Create proc_name ...\n"},
      {"create proc a begin x; end; create proc b begin y; end;", std::nullopt,
       "Attention: Create proc_name ...\n"},
      {"create proc p13 match (n) return n;", std::nullopt, "Attention: Create proc_name ...\n"},
      {"create proc p14 'begin' match (n) return n;", std::nullopt,
       "Attention: Create proc_name ...\n"},
      {"create proc begin match (n) return n; end;", std::nullopt,
       "Attention: invalid proc name [\"CREATE\", \"PROC\"]\n"},
      {"create proc p15 extra begin x; end;", std::nullopt,
       "Attention: invalid proc name [\"CREATE\", \"PROC\", \"P15\", \"EXTRA\"]\n"},
      // A quote in the head opens a string, which "BEGIN" must not be in.
      {"create proc \"q\\ z\" begin x; end;", std::nullopt,
       "Attention: invalid proc name [\"CREATE\", \"PROC\", \"\\\"Q\\\\\", \"Z\\\"\"]\n"},
      {"create proc \"q\\ z begin x; end;", std::nullopt, "Attention: Create proc_name ...\n"},
      {"create proc p16 beginend;", std::nullopt, "Attention: proc body is empty\n"},
      {"create proc p16 begin", std::nullopt, "Attention: proc body is empty\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::optional<ProcDefinition> parsed = extract_proc_info(c.definition, out);
    // Must stop the test on a mismatch: the checks below read both optionals when `parsed` has a
    // value.
    ASSERT_EQ(parsed.has_value(), c.parsed.has_value()) << c.definition;
    if (parsed) {
      EXPECT_EQ(parsed->name, c.parsed->name) << c.definition;
      EXPECT_EQ(parsed->body, c.parsed->body) << c.definition;
    }
    // Checked for accepted definitions too, which must print nothing.
    EXPECT_EQ(out.str(), c.printed) << c.definition;
  }
}

// Records the statements a call runs, failing those listed in `failing`.
struct RecordingRunner {
  std::vector<std::string> ran;
  // Compared with the whole statement, so entries must be trimmed and without the ";", as
  // call_proc hands statements over.
  std::vector<std::string> failing;

  // The returned function holds a pointer to this object, so the recorder must stay alive and in
  // place while the function is in use.
  BodyStatementRunner runner() {
    return [this](std::string_view statement) {
      // Recorded before the outcome is chosen, so that `ran` also lists the statements that fail.
      // The text is copied because a view need not outlive the call.
      ran.emplace_back(statement);
      for (const std::string& f : failing) {
        if (f == statement)
          return RunOutcome::failed(ErrorCode(ErrorKind::InvalidStatement, "bad"));
      }
      return RunOutcome::finished();
    };
  }
};

TEST(ProcedureTest, DefinitionThenCallRunsTrimmedBodyStatementsAsTyped) {
  ProcManager store;
  std::ostringstream out;
  // The body has three ";" outside strings. The one in 'a;b' does not cut, and the blank piece
  // between the ";" and the " ;" on the next line is dropped, which leaves two statements.
  define_proc(
      "create proc p1 begin match (p:person {name: 'a;b'}) return p;\n ; match (m) return m; end;",
      store, out);
  EXPECT_EQ(out.str(), "Create proc 'P1' successfully\n");

  RecordingRunner runner;
  // Drops the message of the definition, so that the last check sees only what the call printed.
  out.str("");
  call_proc("CALL PROC P1;", store, runner.runner(), out);
  EXPECT_EQ(runner.ran, (std::vector<std::string>{"match (p:person {name: 'a;b'}) return p",
                                                  "match (m) return m"}));
  EXPECT_EQ(out.str(), "proc 'CALL PROC P1;' executed successfully\n");
}

// Every statement runs whatever the ones before gave; success is told only when all succeeded.
TEST(ProcedureTest, FailedStatementsAreCounted) {
  ProcManager store;
  // Stored directly, in the form a definition would leave it. The blank after the last ";" is no
  // statement: the totals below say 3, not 4.
  store.insert("WHO", " A; B; C; ");
  struct Case {
    std::vector<std::string> failing;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {{}, "proc 'CALL PROC WHO;' executed successfully\n"},
      {{"A"}, "proc 'CALL PROC WHO;' failed: 1 of 3 statements failed\n"},
      {{"A", "C"}, "proc 'CALL PROC WHO;' failed: 2 of 3 statements failed\n"},
      {{"A", "B", "C"}, "proc 'CALL PROC WHO;' failed: 3 of 3 statements failed\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    RecordingRunner runner;
    runner.failing = c.failing;
    call_proc("CALL PROC WHO;", store, runner.runner(), out);
    // The same for each case: a failure of "A" does not keep "B" and "C" from running.
    EXPECT_EQ(runner.ran, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(out.str(), c.printed);
  }
}

TEST(ProcedureTest, RedefinitionReplacesTheBody) {
  ProcManager store;
  std::ostringstream out;
  define_proc("CREATE PROC P BEGIN OLD; END;", store, out);
  define_proc("CREATE PROC P BEGIN NEW; END;", store, out);
  RecordingRunner runner;
  call_proc("CALL PROC P;", store, runner.runner(), out);
  // One statement only: the new body takes the place of the old one and is not appended to it.
  EXPECT_EQ(runner.ran, std::vector<std::string>{"NEW"});
}

TEST(ProcedureTest, InvalidDefinitionStoresNothing) {
  ProcManager store;
  std::ostringstream out;
  // Only two words stand before "BEGIN", so there is no third one to be the name.
  define_proc("CREATE PROC BEGIN X; END;", store, out);
  define_proc("CREATE PROC Q BEGIN", store, out);
  EXPECT_EQ(out.str(),
            "Attention: invalid proc name [\"CREATE\", \"PROC\"]\n"
            "Attention: proc body is empty\n");
  EXPECT_FALSE(store.get_proc("Q"));
  // The keyword must not have slipped into the place of the missing name.
  EXPECT_FALSE(store.get_proc("BEGIN"));
}

TEST(ProcedureTest, FailedCallsQuoteTheWholeCall) {
  ProcManager store;
  store.insert("P1", " X; ");
  // A key that define_proc can produce, since a definition keeps the ";" of its name: "create proc
  // p4; begin ..." is stored under "P4;".
  store.insert("P4;", " Y; ");
  struct Case {
    std::string call;
    std::string printed;
  };
  // A call needs exactly three words. "CALL PROC P1 ;" has four, as the blank makes the ";" a word
  // of its own, and "CALL PROC;" has two; both get the "Attention" line first. A well-formed call
  // whose name is not stored gets only the "executed fail" line.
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
    // A refused call must not reach the runner, not even for a name that is stored, such as P1.
    EXPECT_TRUE(runner.ran.empty()) << c.call;
  }
}

TEST(ProcedureTest, NameCheckIgnoresTheFirstTwoWords) {
  ProcManager store;
  store.insert("P1", "X;");
  std::ostringstream out;
  RecordingRunner runner;
  // The third word "P1;;" loses both ";" and finds "P1", while the message quotes the call as it
  // was typed.
  call_proc("RUN ANY P1;;", store, runner.runner(), out);
  EXPECT_EQ(runner.ran, std::vector<std::string>{"X"});
  EXPECT_EQ(out.str(), "proc 'RUN ANY P1;;' executed successfully\n");
}

}  // namespace
}  // namespace zembrova::console
