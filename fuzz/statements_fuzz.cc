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
  std::string buffer;  // the lines as the statement buffer holds them, scanned whole below
  console::StatementBuffer statement_buffer;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    buffer += '\n';
    buffer += line;
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    const std::optional<std::string_view> statement = statement_buffer.add_line(line);
    const std::string_view trimmed = text::trim(buffer);
    // A scan of the whole buffer agrees with the buffer's scan of each line as it came.
    const bool complete = trimmed == "quit" ||
                          (trimmed.ends_with(';') && fuzz::in_plain(trimmed, trimmed.size() - 1));
    expect(complete == statement.has_value(),
           "complete, or not, against the trimmed buffer ending with ';' in plain text");
    if (!statement) continue;
    expect(*statement == trimmed, "a statement that is not the trimmed buffer");
    check_statement(*statement);
    buffer.clear();
    statement_buffer = console::StatementBuffer();
  }
  return 0;
}
