#pragma once
// The interactive mode: the statement loop on the terminal (or on piped standard input), with
// the history file in the user's home directory.

#include "client/session.h"
#include "error/error_code.h"
#include "format/format.h"

namespace zembrova::console {

// Sets up the line editor and the history (loaded from $HOME/.zembrova.history, a missing or
// unreadable file ignored), then runs the statement loop on `session`, printing results in
// output.format (prompts and messages on standard error in the data-only formats) and, when
// output.pager is set and standard output is a terminal, each statement's output through its
// own pager process (one that cannot be started is reported on standard error and skipped). After a
// reconnection the session holds the new stub, session id, graph id and batch size; its user stays.
// Succeeds on "quit", end of input, interrupt and line-editor errors; fails when there is no home
// directory, when the history cannot be saved and when a new login fails.
//
// With `extras` (the interactive extras), the loop runs with its extras (statement_loop.h):
// Ctrl+C cancels the running statement (console/cancellation.h) and drops a statement being
// typed, the console commands of console/commands.h are run, and a history that cannot be saved
// is only warned of.
Status run_interactive(Session& session, const format::Settings& output, bool extras = false);

}  // namespace zembrova::console
