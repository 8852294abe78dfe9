#pragma once
// The console program's entry: from the process arguments to the exit status.

namespace zembrova {

// Runs one console session: parses the options (help and invalid command lines end here with
// their texts and statuses 0 and 2), prints the version label for -v/--version and stops without
// reading any file, settles and stores the configuration (or prints the ending it gives and
// returns its status), then runs the session. An ErrorCode outcome is written to standard error
// as "Error: " and its debug form, giving status 1; success gives 0. Output that could not be
// written to standard output is reported on standard error as "write error: " and the reason,
// giving status 1. Standard streams that are closed at the start are first opened on /dev/null,
// read-only.
int run_console(int argc, char** argv);

// The one way the console ends its process (main ends with it; deeper code returns its outcome
// instead of exiting). Ends the process with the status once standard output and error are
// flushed and, in a sanitizer build, the leak check has run, without the clean-up at exit of the
// libraries' static state: gRPC's threads may still be at work then (a failed connection is
// retried in the background), and OpenSSL's state freed under them crashed a run now and then
// after its last line.
[[noreturn]] void end_process(int status);

}  // namespace zembrova
