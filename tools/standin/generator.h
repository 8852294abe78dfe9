#pragma once
// Generated executions: large results for paging tests and benchmarks, described by a few
// numbers instead of written out (see README.md, "Generated results").

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include "scenario.h"

namespace zembrova::standin {

// Builds the execution described by `description` ({"rows", "batch", "columns", "form"}). Each
// distinct batch is encoded once and shared by all the calls that get it.
tl::expected<Execution, std::string> generate_execution(const nlohmann::ordered_json& description);

}  // namespace zembrova::standin
