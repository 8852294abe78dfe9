#pragma once
// How the console's feedback lines show their figures: numbers with their thousands grouped
// ("1,234,000") and times in milliseconds with one decimal ("1,203.4 ms").

#include <cstdint>
#include <string>

#include "client/statement_progress.h"

namespace zembrova::console {

// 1234000 as "1,234,000".
std::string grouped(std::uint64_t number);

// 1203400 microseconds as "1,203.4 ms".
std::string millis_text(std::int64_t micros);

// The \timing line of a run that `progress` counted, with its line break:
//   "Time: 1,203.4 ms (first batch 12.1 ms), 1,000,000 rows"
// The time runs from the first request to the last batch, or to now when the run ended without
// its last batch; a run that got no batch has no first batch's time.
std::string timing_line(const StatementProgress& progress);

}  // namespace zembrova::console
