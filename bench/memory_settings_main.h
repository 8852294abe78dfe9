#pragma once
// The main of the in-process benchmarks: runs them under the console's memory settings.

#include <benchmark/benchmark.h>

#include "client/memory_settings.h"

namespace zembrova::bench {

// As the console does at start-up: keep freed memory instead of handing large blocks back to the
// kernel after every batch, so that page faults do not dominate the figures. Then runs the
// benchmarks named on the command line.
inline int run_with_console_memory_settings(int argc, char** argv) {
  keep_freed_memory();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace zembrova::bench
