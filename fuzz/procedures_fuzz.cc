// The procedure parser: a definition as it arrives from the loop (upper-cased), stored, then
// called by name. The body's statements run in order, each trimmed, non-empty and without ";".
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "console/procedures.h"
#include "support/finding.h"
#include "text/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  using fuzz::expect;
  const std::string definition =
      text::to_upper(std::string_view(reinterpret_cast<const char*>(data), size));
  std::ostringstream out;
  const std::optional<console::ProcDefinition> parsed = console::extract_proc_info(definition, out);
  if (!parsed) {
    expect(out.str().starts_with("Attention: ") && out.str().ends_with("\n"),
           "a refused definition without its attention line");
    return 0;
  }
  expect(!parsed->body.empty() && parsed->body.find("END;") == std::string::npos,
         "an empty body, or one that runs past END;");
  expect(definition.find("BEGIN" + parsed->body) != std::string::npos,
         "the body is not the text after BEGIN");

  ProcManager store;
  console::define_proc(definition, store, out);
  expect(store.get_proc(parsed->name) == parsed->body, "the stored body is not the parsed one");
  // A call names the procedure without trailing ";", which a name ending in ";" cannot match.
  if (parsed->name.ends_with(';')) return 0;

  const std::string call = "CALL PROC " + parsed->name + ";";
  std::vector<std::string> ran;
  std::ostringstream call_out;
  console::call_proc(
      call, store,
      [&](std::string_view statement) {
        ran.emplace_back(statement);
        return Status{};
      },
      call_out);
  expect(call_out.str() == "proc '" + call + "' executed successfully\n",
         "the call did not run: " + call_out.str());
  std::size_t at = 0;
  for (const std::string& statement : ran) {
    expect(!statement.empty() && text::trim(statement) == statement &&
               statement.find(';') == std::string::npos,
           "a body statement that is empty, untrimmed or holds ';'");
    at = parsed->body.find(statement, at);
    expect(at != std::string::npos, "a body statement out of order or not from the body");
    at += statement.size();
  }
  return 0;
}
