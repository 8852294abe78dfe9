#pragma once
// The unattended run modes: the statements of a text (--query-input) or of a file (--file).

#include <cstddef>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "client/run_outcome.h"
#include "client/session.h"
#include "format/format.h"
#include "text/file_text.h"

namespace zembrova::console {

// Runs the statements of `text` in the session (file_statements), each executed with its echo line,
// its result printed in output.format to the standard streams (console/output_routes.h). Stops at
// the first statement that does not finish and ends with its outcome (failed, or its output
// failed) without logging out; after the last statement logs out, ignoring a failed logout, and
// finishes. A graphml document that cannot be ended is an output failure.
//
// With `cancellable` (the interactive extras), the statements run so that Ctrl+C cancels them
// (console/cancellation.h): a cancelled statement, or a Ctrl+C that came during the run, stops it
// before the next statement; the session is then logged out (Ctrl+C ending the logout as without
// the extras) and the run ends cancelled. The graph formats then also name properties by the
// schema values of the run's earlier statements (output/property_names.h).
//
// With `param_lines` (a -f file with the interactive extras on), the lines of the text that change
// the statement parameters (console/param_lines.h) are done in their place between the
// statements, on the session's parameters, a listing written where the other lines go; one that
// is refused ends the run as a failed statement does, with BadKey and its line.
RunOutcome run_statements(Session& session, std::string_view text, const format::Settings& output,
                          bool cancellable = false, bool param_lines = false);

// The statements of a text as run_statements runs them: cut at every ";" in plain text (not in a
// string, name or comment), each trimmed, the empty ones left out (text::script_statements).
std::vector<std::string_view> file_statements(std::string_view text);

// The most a statement file may hold: far more than any script of statements, yet a bound on
// what an endless input (a device, a pipe that never ends) may take.
inline constexpr std::size_t kMaxStatementFileBytes = std::size_t{1} << 30;

// The whole content of the file at `path`, which must be UTF-8 text of at most max_bytes bytes;
// otherwise the reason it cannot be read: as the system describes it (e.g. "No such file or
// directory"), "the file is not UTF-8 text", or, naming the file, that it is larger than
// max_bytes. Input that is not UTF-8 is refused as soon as a read brings the first ill-formed
// sequence, and a larger input as soon as it passes the bound (a regular file at once, by its
// size), so that neither is read to its end. `kinds` says which files are read
// (text/file_text.h): anything that can be read (-f /dev/stdin), or regular files only, refusing
// anything else ("not a regular file") without waiting for it.
tl::expected<std::string, std::string> read_statement_file(
    const std::string& path, std::size_t max_bytes = kMaxStatementFileBytes,
    text::FileKinds kinds = text::FileKinds::kAny);

}  // namespace zembrova::console
