#pragma once
// The \e command: the last statement in the user's editor, then what the editor saved run as if
// it had been typed.

#include <string>
#include <tl/expected.hpp>

#include "console/commands.h"

namespace zembrova::console {

// Writes context.last_entry() (nothing when there is none) to a new temporary file and runs the
// editor on it: $VISUAL, else $EDITOR, else vi, through /bin/sh so that a setting with options
// works, with the console's terminal, and waits for it to end. When it exits with status 0, the
// file's text, trimmed, runs through context.run_entry (an empty text runs nothing). The file
// is removed in every case.
//
// However the editor ends, the terminal on standard input gets back the modes it had before
// (a killed editor cannot restore them itself), and after an editor ended by a signal (or a
// shell exit status above 128, the shell's report of one) a terminal on standard output, other
// than a "dumb" one, is told to leave the alternate screen, where a full-screen editor would
// have left it. The Ctrl+C that came while the editor ran are dropped (context.drop_interrupts).
//
// Fails, running nothing, with the reason: the file cannot be made; "the editor COMMAND failed"
// when it cannot be started or does not exit with status 0 (also when the console was started
// with SIGCHLD ignored); "could not read file: " and read_statement_file's reason when the saved
// file cannot be read as a statement file (larger than kMaxStatementFileBytes, not UTF-8).
tl::expected<void, std::string> edit_last_entry(CommandContext& context);

}  // namespace zembrova::console
