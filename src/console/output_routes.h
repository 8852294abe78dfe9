#pragma once
// Where the console's output goes, decided in one place from the output settings.

#include "client/execute.h"
#include "client/session.h"
#include "format/format.h"

namespace zembrova::console {

// The standard streams of a run in `settings`: result rows on standard output; every other line
// (the login's lines, echoes, totals, prompts, messages) on standard output too, or on standard
// error in the data-only formats, so that standard output carries the rows alone. Server texts
// show their control characters on the streams that settings.terminals names terminals.
StatementStreams standard_streams(const format::Settings& settings);

// Where a login of a run in `settings` writes: its lines where the statements' lines go, the
// failed endpoints' lines on standard error.
LoginStreams login_streams(const format::Settings& settings);

}  // namespace zembrova::console
