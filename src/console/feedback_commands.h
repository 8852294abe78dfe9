#pragma once
// The console commands that run a statement over and over (console/commands.h): \repeat, which
// measures it, and \watch, which shows it again and again.

#include <ostream>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "console/commands.h"

namespace zembrova::console {

// The most runs \repeat takes.
inline constexpr std::uint64_t kMaxRepeats = 1'000'000;

// \repeat N [STATEMENT]: runs STATEMENT, or else the last entry, N times in a row under
// CommandContext::cancellable, showing only the first run's result, then writes the figures of
// the runs that finished to `out` (repeat_summary). A run that does not finish (it fails, or
// Ctrl+C cancels it) ends the runs; the figures so far are written all the same. A bad N, or no
// statement to run, is the text to complain of, and nothing runs.
tl::expected<void, std::string> repeat_statement(CommandContext& context, std::string_view argument,
                                                 std::ostream& out);

// The shortest and the longest time between \watch runs, and its default.
inline constexpr double kMinWatchSeconds = 0.1;
inline constexpr double kMaxWatchSeconds = 86'400;
inline constexpr double kDefaultWatchSeconds = 2;

// \watch [SECONDS] [count=N]: under CommandContext::cancellable, runs the last entry again and
// again, each run shown after a header line on `out` naming the local time and the statement
//   "2027-01-04 12:30:00 (every 2 s): MATCH (n) RETURN n;"
// with SECONDS (kDefaultWatchSeconds unless given, fractions allowed) between the end of a run and
// the start of the next, until N runs have been shown, a run does not finish (it fails: its error
// is shown; or Ctrl+C cancels it) or Ctrl+C comes between runs. A bad argument, or no statement
// to run, is the text to complain of, and nothing runs.
tl::expected<void, std::string> watch_statement(CommandContext& context, std::string_view argument,
                                                std::ostream& out);

}  // namespace zembrova::console
