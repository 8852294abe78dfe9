#pragma once
// Local procedures: a named block of statements defined with
//   CREATE PROC name BEGIN statements END;
// and run with
//   CALL PROC name;
// The keywords count in any letter case, as in the upper-cased text, and only in plain text
// (text/statement_scanner.h): never in a string, name or comment. Names are upper-cased; the
// statements of a body are kept as typed. Definitions are kept in a ProcManager and never sent to
// the server; a call sends the body's statements one by one.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "client/proc_manager.h"
#include "client/run_outcome.h"
#include "error/error_code.h"

namespace zembrova::console {

struct ProcDefinition {
  std::string name;
  std::string body;
};

// Parses a definition as typed: exactly one "BEGIN" (also inside a longer word); exactly three
// words before it, the third, upper-cased, being the name as it stands; the body is the text
// after "BEGIN" up to its first "END;" (all of it when there is none), kept exactly, and must not
// be empty. A form that breaks these rules prints its "Attention: " line to `out` (quoting the
// upper-cased words) and gives nothing.
std::optional<ProcDefinition> extract_proc_info(std::string_view definition, std::ostream& out);

// The body stored for an upper-cased call of exactly three words, whose third word without its
// trailing ";" is the name. A call of another number of words prints "Attention: invalid call
// proc " and the call to `out` and gives nothing, as does an unknown name (without printing).
std::optional<std::string> get_proc_body(std::string_view call, const ProcManager& store,
                                         std::ostream& out);

// Runs one statement of a procedure body; its outcome does not stop the procedure.
using BodyStatementRunner = std::function<RunOutcome(std::string_view statement)>;

// Handles a definition as typed: parses it, stores it and prints "Create proc 'NAME'
// successfully".
void define_proc(std::string_view definition, ProcManager& store, std::ostream& out);

// Handles an upper-cased call: runs every statement of the body (text::script_statements), going
// on after failures, then prints "proc 'CALL' executed successfully" when all succeeded, or
// "proc 'CALL' failed: F of N statements failed"; or prints "proc CALL executed fail" when there
// is no body to run. CALL is the whole call text.
void call_proc(std::string_view call, const ProcManager& store, const BodyStatementRunner& run,
               std::ostream& out);

}  // namespace zembrova::console
