#pragma once
// Running a layout program as a child: no shell, the DOT text on its standard input, its
// standard output read up to a byte bound, ended (SIGKILL to its process group) when the time
// limit passes or the cancel descriptor becomes readable, and always reaped.

#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "picture/picture.h"

namespace zembrova::picture {

// A program the pictures use, with the Debian package that installs it.
struct Program {
  std::string_view name;     // looked for on PATH
  std::string_view package;  // named when it is missing
};
inline constexpr Program kGraphEasy{"graph-easy", "libgraph-easy-perl"};
inline constexpr Program kDot{"dot", "graphviz"};

// Runs `program` (found on the PATH of the environment) with `args`, writes `input` to its
// standard input and returns what it wrote to standard output once it has exited with status 0.
// Its standard error is kept only for the message of a failure. Failures: kMissingProgram (not
// on PATH), kTimedOut, kCancelled, and kFailed (could not start, exited otherwise, or wrote more
// than limits.max_output_bytes).
tl::expected<std::string, Failure> run_program(const Program& program,
                                               const std::vector<std::string>& args,
                                               std::string_view input, const RunLimits& limits);

}  // namespace zembrova::picture
