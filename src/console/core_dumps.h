#pragma once
// Keeping a password the console holds out of core dumps. A signal such as the one Ctrl+\ sends
// ends the console with a core dump where core dumps are allowed (ulimit -c), and the core file,
// or the crash handler that /proc/sys/kernel/core_pattern hands it to, keeps the whole memory of
// the process long after the run: the password typed at the prompt or taken from the
// environment among it.

namespace zembrova::console {

// Makes the process not dumpable (PR_SET_DUMPABLE 0) for the rest of its run, unless
// ZEMBROVA_ALLOW_CORE_DUMP holds a true value (1, true, on or yes in any case), which keeps
// core dumps for debugging. A process that is not dumpable writes no core file, and other
// processes of the same user can neither trace it nor read its memory or its /proc files; the
// programs it starts (a pager, an editor) are dumpable again.
void stop_core_dumps();

}  // namespace zembrova::console
