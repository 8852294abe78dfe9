#include "console/app.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/options.h"
#include "client/session.h"
#include "console/interactive.h"
#include "console/run_modes.h"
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

// Exit status after a statement file that cannot be read; its message replaces the usual
// "Error: " line.
constexpr int kUnreadableFileStatus = 1;

// Ends the process after a statement file could not be read. The session is logged out first
// (ignoring the answer), so that the server does not keep it open until it times out.
[[noreturn]] void end_with_unreadable_file(Session session, const std::string& reason) {
  (void)logout(*session.stub, session.session_id);
  session = Session{};
  std::fflush(stdout);
  std::fprintf(stderr, "could not read file: %s\n", reason.c_str());
  std::exit(kUnreadableFileStatus);
}

// Logs in and runs the chosen run mode: the statement text (which wins over a file), the
// statement file, or else the interactive loop.
Status run_session(const ClientArgs& args) {
  // use_arg_init_config has checked the output settings.
  const output::Settings output =
      ClientConfig::get().output_settings().value_or(output::Settings{});
  Result<Session> session = login();
  if (!session) return tl::unexpected(std::move(session.error()));
  if (args.query_input) {
    return console::run_statements(*session, *args.query_input, output.format);
  }
  if (args.file) {
    // Read after the login: an unreadable file is reported below the welcome lines.
    const tl::expected<std::string, std::string> text = console::read_statement_file(*args.file);
    if (!text) end_with_unreadable_file(std::move(*session), text.error());
    return console::run_statements(*session, *text, output.format);
  }
  return console::run_interactive(*session, output);
}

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
