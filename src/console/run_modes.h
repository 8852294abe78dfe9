#pragma once
// The unattended run modes: the statements of a text (--query-input) or of a file (--file).

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "client/session.h"
#include "error/error_code.h"
#include "output/format.h"

namespace zembrova::console {

// Runs the statements of `text` in the session: the text is cut at every ";" (quotes and comments
// are not recognised), each piece is trimmed, empty pieces are skipped, and every other piece is
// executed with its echo line, its result printed in `format`. Stops at the first failing
// statement and returns its error without logging out; after the last statement logs out,
// ignoring a failed logout, and succeeds.
Status run_statements(Session& session, std::string_view text,
                      output::Format format = output::Format::kTable);

// The whole content of the file at `path`, which must be UTF-8 text; otherwise the reason it
// cannot be read, as the system describes it (e.g. "No such file or directory").
tl::expected<std::string, std::string> read_statement_file(const std::string& path);

}  // namespace zembrova::console
