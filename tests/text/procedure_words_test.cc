/*
 * Checks the search for "create" or "call" followed by blanks and "proc", in any letter case and
 * even inside longer words. One test pins the byte offsets found, one the matching against
 * upper-cased text, and one that only plain text counts, not strings or comments.
 */
#include "text/procedure_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zembrova::text {
namespace {

TEST(ProcedureWordsTest, FindsEachPairWhereItsBytesAre) {
  using Form = ProcedureForm;
  struct Case {
    std::string plain;
    std::vector<ProcedureWords> found;
  };
  const std::vector<Case> cases = {
      {"CREATE PROC p", {{Form::kDefinition, 0, 6, 7, 11}}},
      {"x call\n\tproc", {{Form::kCall, 2, 6, 8, 12}}},
      // Left to right: a first word without "PROC" after it is passed over.
      {"call call proc; create proc",
       {{Form::kCall, 5, 9, 10, 14}, {Form::kDefinition, 16, 22, 23, 27}}},
      {"recall\u3000processes", {{Form::kCall, 2, 6, 9, 13}}},
      // Each form wherever it occurs, though the two overlap.
      {"CALL PROCREATE PROC", {{Form::kCall, 0, 4, 5, 9}, {Form::kDefinition, 8, 14, 15, 19}}},
      {"call procall proc", {{Form::kCall, 0, 4, 5, 9}, {Form::kCall, 8, 12, 13, 17}}},
      {"callproc create_proc call", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(find_procedure_words(c.plain), c.found) << c.plain;
}

TEST(ProcedureWordsTest, MatchesAsTheUpperCasedText) {
  EXPECT_EQ(upper_match_end("begin", 0, "BEGIN"), 5u);
  EXPECT_EQ(upper_match_end("beg\u0131n", 0, "BEGIN"), 6u);  // dotless i upper-cases to I
  EXPECT_EQ(upper_match_end("xstra\u00dfe", 1, "STRASSE"), 8u);
  // The sharp s upper-cases to "SS", so "STRAS" would end halfway through one character, where no
  // byte offset exists.
  EXPECT_EQ(upper_match_end("stra\u00dfe", 0, "STRAS"), std::nullopt);
  EXPECT_EQ(upper_match_end("begi", 0, "BEGIN"), std::nullopt);
  EXPECT_EQ(upper_match_end("\xff", 0, "B"), std::nullopt);
}

TEST(ProcedureWordsTest, OnlyInPlainText) {
  EXPECT_TRUE(has_procedure_words("return 'x'; call proc p", ProcedureForm::kCall));
  EXPECT_FALSE(has_procedure_words("return 'call proc p'", ProcedureForm::kCall));
  // The comment splits the plain text, so the two words are no longer a pair.
  EXPECT_FALSE(has_procedure_words("call /* */ proc", ProcedureForm::kCall));
  EXPECT_FALSE(has_procedure_words("call proc", ProcedureForm::kDefinition));
}

}  // namespace
}  // namespace zembrova::text
