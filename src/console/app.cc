#include "console/app.h"

#include <malloc.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "client/options.h"
#include "error/error_code.h"

namespace zembrova {
namespace {

constexpr std::string_view kVersionLabel = "2-1-1_ombrel_prod";

// glibc gives large freed blocks back to the kernel, and every result batch is large: without
// this, each batch pays the page faults of its buffers again (about 10 µs each on these machines).
// Keeping freed memory (no trimming below 256 MiB, heap instead of mmap below 64 MiB) turns that
// into reuse.
void keep_freed_memory() {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
}

// Logs in and runs the chosen run mode. Login and the run modes are not wired in yet: for now the
// run ends successfully once the configuration is stored.
Status run_session(const ClientArgs&) { return {}; }

}  // namespace

int run_console(int argc, char** argv) {
  keep_freed_memory();
  const std::vector<std::string_view> arguments(argv, argv + argc);
  tl::expected<ClientArgs, StartupEnding> args = ClientArgs::parse(arguments);
  if (!args) return emit(args.error());
  if (args->version) {
    std::printf("%s\n", kVersionLabel.data());
    return 0;
  }
  args->use_arg_init_config();
  if (Status outcome = run_session(*args); !outcome) {
    std::fprintf(stderr, "Error: %s\n", outcome.error().debug().c_str());
    return 1;
  }
  return 0;
}

}  // namespace zembrova
