// The procedure parser: a definition as typed, stored, then called by name. Its keywords count
// only in plain text and as in the upper-cased text; the body is kept as typed, and its
// statements run in order, each trimmed, non-empty and without a ";" in plain text. The call
// tells how many of them failed.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "console/procedures.h"
#include "support/finding.h"
#include "support/plain_text.h"
#include "text/statement_scanner.h"
#include "text/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  using fuzz::expect;
  const std::string_view definition(reinterpret_cast<const char*>(data), size);
  // The plain text of the whole upper-cased definition, against which the keywords are found
  // code point by code point.
  const std::string plain_upper = fuzz::plain_only(text::to_upper(definition));
  std::ostringstream out;
  const std::optional<console::ProcDefinition> parsed = console::extract_proc_info(definition, out);
  if (!parsed) {
    expect(out.str().starts_with("Attention: ") && out.str().ends_with("\n"),
           "a refused definition without its attention line");
    expect((out.str() == "Attention: Create proc_name ...\n") ==
               (fuzz::occurrences(plain_upper, "BEGIN") != 1),
           "a definition refused for its BEGIN, or not, against the upper-cased text");
    return 0;
  }
  expect(fuzz::occurrences(plain_upper, "BEGIN") == 1,
         "a definition accepted without exactly one BEGIN in the upper-cased text");
  expect(!parsed->body.empty() &&
             fuzz::plain_only(text::to_upper(parsed->body)).find("END;") == std::string::npos,
         "an empty body, or one that runs past END;");
  expect(definition.find(parsed->body) != std::string_view::npos,
         "the body is not the definition's text as typed");

  ProcManager store;
  console::define_proc(definition, store, out);
  expect(store.get_proc(parsed->name) == parsed->body, "the stored body is not the parsed one");
  // A call names the procedure without trailing ";", which a name ending in ";" cannot match.
  if (parsed->name.ends_with(';')) return 0;

  // Every other statement fails.
  const std::string call = "CALL PROC " + parsed->name + ";";
  std::vector<std::string> ran;
  std::ostringstream call_out;
  console::call_proc(
      call, store,
      [&](std::string_view statement) {
        ran.emplace_back(statement);
        if (ran.size() % 2 == 0) {
          return RunOutcome::failed(ErrorCode(ErrorKind::InvalidStatement, "bad"));
        }
        return RunOutcome::finished();
      },
      call_out);
  const std::size_t failed = ran.size() / 2;
  expect(call_out.str() == (failed == 0
                                ? "proc '" + call + "' executed successfully\n"
                                : "proc '" + call + "' failed: " + std::to_string(failed) + " of " +
                                      std::to_string(ran.size()) + " statements failed\n"),
         "the call did not tell what it ran: " + call_out.str());
  std::size_t at = 0;
  for (const std::string& statement : ran) {
    expect(!statement.empty() && text::trim(statement) == statement &&
               text::split_plain(statement, ";").size() == 1,
           "a body statement that is empty, untrimmed or holds a plain ';'");
    at = parsed->body.find(statement, at);
    expect(at != std::string::npos, "a body statement out of order or not from the body");
    at += statement.size();
  }
  return 0;
}
