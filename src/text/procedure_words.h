#pragma once
// The console's own procedure words, "CREATE PROC" and "CALL PROC": where they occur in plain
// text (text/statement_scanner.h), in any letter case. The console's statement rules decide by
// them whether a statement defines or calls a procedure, and the statement tokens mark them, so
// both find exactly the same words.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zembrova::text {

// The end of the text at byte `at` that upper-cases to `keyword` (upper-case ASCII) code point by
// code point, as it would in the upper-cased text ("beg\u0131n" holds "BEGIN"); or nothing.
std::optional<std::size_t> upper_match_end(std::string_view text, std::size_t at,
                                           std::string_view keyword);

enum class ProcedureForm : std::uint8_t {
  kDefinition,  // CREATE PROC
  kCall,        // CALL PROC
};

// One occurrence of the words: the first word's bytes [begin, first_end), the white space between,
// and "PROC" at [second_begin, end).
struct ProcedureWords {
  ProcedureForm form = ProcedureForm::kCall;
  std::size_t begin = 0;
  std::size_t first_end = 0;
  std::size_t second_begin = 0;
  std::size_t end = 0;

  friend bool operator==(const ProcedureWords&, const ProcedureWords&) = default;
};

// The occurrences in `plain`, one plain-text region, of "CREATE" or "CALL", one or more Unicode
// white space code points, then "PROC", each matched as in the upper-cased text and also inside
// longer words ("recall processes" holds a call): left to right by where they begin. Two may
// overlap, as each form is found wherever it occurs: "CALL PROCREATE PROC" holds both.
std::vector<ProcedureWords> find_procedure_words(std::string_view plain);

// Whether the procedure words of `form` occur in the plain text of `text`: never in a string, name
// or comment, nor across their edges.
bool has_procedure_words(std::string_view text, ProcedureForm form);

}  // namespace zembrova::text
