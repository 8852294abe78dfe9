#pragma once
// The interactive mode: the statement loop on the terminal (or on piped standard input), with
// the history file in the user's home directory.

#include "client/run_outcome.h"
#include "client/session.h"
#include "format/format.h"

namespace zembrova::console {

// Sets up the line editor and the history (loaded from $HOME/.zembrova.history, a missing or
// unreadable file ignored), then runs the statement loop on `session`, printing results in
// output.format (prompts and messages on standard error in the data-only formats) and, when
// output.pager is set and standard output is a terminal, each statement's output through its
// own pager process (one that cannot be started is reported on standard error and skipped). The
// run takes `session` over: a reconnection continues in a new session of the same user.
// Succeeds on "quit", end of input, interrupt and line-editor errors; fails when there is no home
// directory, when the history cannot be saved and when a new login fails.
//
// With `extras_on` (the interactive extras), the loop runs with its extras (statement_loop.h):
// Ctrl+C cancels the running statement (console/cancellation.h) and drops a statement being
// typed, the console commands of console/commands.h are run, and a history that cannot be saved
// is only warned of. A \o file that could not all be written ends the run, once the loop has
// ended, as an output failure with the first such write failure's reason (as a failed standard
// output does), as does a graphml document on standard output that cannot be ended.
//
// Its parts: the session (console/console_session.h), where the output goes
// (console/console_output.h), and the commands' view of both (console/command_adapter.h).
RunOutcome run_interactive(Session session, const format::Settings& output, bool extras_on = false);

}  // namespace zembrova::console
