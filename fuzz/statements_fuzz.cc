// The statement splitter and classifier: typed lines (the input cut at line feeds) gathered into
// statements as the interactive loop gathers them, then classified and cut into pieces; a ";"
// and the procedure words count only in plain text.
#include <cstdint>
#include <string>

#include "console/statement_rules.h"
#include "support/finding.h"
#include "support/plain_text.h"
#include "text/unicode.h"

namespace {

using namespace zembrova;
using console::StatementKind;
using fuzz::expect;

void check_statement(std::string_view statement) {
  const std::string upper = text::to_upper(statement);
  const StatementKind kind = console::classify_statement(upper);
  // The procedure words count only in plain text.
  const std::string plain = fuzz::plain_only(upper);
  const auto has = [&](std::string_view part) { return plain.find(part) != std::string::npos; };
  if (has("CREATE PROC") || has("CREATE\tPROC") || has("CREATE\nPROC")) {
    expect(kind == StatementKind::kProcDefinition, "a definition taken for another kind");
  } else if (has("CALL PROC") || has("CALL\tPROC") || has("CALL\nPROC")) {
    expect(kind != StatementKind::kServer, "a call sent to the server");
  }
  if (kind == StatementKind::kProcDefinition) {
    expect(has("CREATE") && has("PROC"), "a definition without CREATE or PROC in plain text");
  } else if (kind == StatementKind::kProcCall) {
    expect(has("CALL") && has("PROC"), "a call without CALL or PROC in plain text");
  }

  const std::vector<std::string_view> pieces = console::split_pieces(statement);
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    expect(console::split_pieces(pieces[i]).size() == 1, "a piece holds a separator");
    if (i > 0) {
      expect(fuzz::in_plain(statement, joined.size()), "a cut inside a string or comment");
      joined += ";\n";
    }
    joined += pieces[i];
  }
  expect(joined == statement, "the pieces do not make up the statement");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string buffer;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    buffer += '\n';
    buffer += input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    const std::optional<std::string_view> statement = console::completed_statement(buffer);
    if (!statement) continue;
    expect(*statement == text::trim(buffer) &&
               ((statement->ends_with(';') && fuzz::in_plain(*statement, statement->size() - 1)) ||
                *statement == "quit"),
           "a statement that is not the trimmed buffer ending with ';' in plain text");
    check_statement(*statement);
    buffer.clear();
  }
  return 0;
}
