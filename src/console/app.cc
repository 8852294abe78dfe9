#include "console/app.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "client/memory_settings.h"
#include "client/run_outcome.h"
#include "client/session.h"
#include "console/core_dumps.h"
#include "console/interactive.h"
#include "console/output_routes.h"
#include "console/run_modes.h"
#include "console/startup_terminal.h"
#include "error/error_code.h"
#include "settings/keys.h"
#include "settings/options.h"
#include "text/output.h"

namespace zembrova {
namespace {

// Made of the project's version by the build (CMakeLists.txt).
constexpr std::string_view kVersionLabel = ZEMBROVA_VERSION_LABEL;

// A standard stream that is closed when the console starts is opened on /dev/null before anything
// else opens a descriptor: otherwise the next one opened (a gRPC socket or pipe, the history
// file) would take its number, and what the console prints would be written into it. /dev/null
// is opened read-only, so that a write to a closed standard output or error fails (EBADF) and is
// reported as a write error instead of vanishing; a closed standard input reads as empty.
void occupy_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is fd itself: the ones below it are open by now.
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

// Exit status of a run whose statement was cancelled by Ctrl+C, as a shell shows a run that
// Ctrl+C ended.
constexpr int kCancelledStatus = 128 + SIGINT;

// Said when a write to standard output failed earlier in a way whose reason was not kept (the
// line editor's and the login's lines are written without checking).
constexpr std::string_view kOutputLost = "standard output could not be written";

// Reports output that could not be written, giving 1.
int report_write_failure(std::string_view reason) {
  std::fprintf(stderr, "%s\n", write_error_line(reason).c_str());
  return 1;
}

// The exit status once the run is over: `status`, unless what the console printed could not all
// be written to standard output (now, or by an earlier write), which is reported and gives 1.
int with_output_checked(int status) {
  const std::error_code failed = text::flush(stdout);
  if (!failed && !std::ferror(stdout)) return status;
  return report_write_failure(failed ? failed.message() : kOutputLost);
}

// The exit status of a session that ended with `outcome`: 0 when it finished; a failure is
// reported as "Error: " and its debug form, and output that could not be written as such, each
// giving 1.
int exit_status(const RunOutcome& outcome) {
  switch (outcome.kind()) {
    case RunOutcome::Kind::kFinished:
      return with_output_checked(0);
    case RunOutcome::Kind::kFailed:
      std::fprintf(stderr, "Error: %s\n", outcome.failure()->debug().c_str());
      return with_output_checked(1);
    case RunOutcome::Kind::kCancelled:
      // Its "statement cancelled" line has been printed; the status is the one of Ctrl+C.
      return with_output_checked(kCancelledStatus);
    case RunOutcome::Kind::kOutputFailed:
      return report_write_failure(outcome.output_failure());
  }
  return with_output_checked(1);
}

// Exit status after a statement file that cannot be read; its message replaces the usual
// "Error: " line.
constexpr int kUnreadableFileStatus = 1;

// Reports a statement file that could not be read. The session is logged out first (ignoring the
// answer), so that the server does not keep it open until it times out.
int report_unreadable_file(const Session& session, const std::string& reason) {
  (void)logout(*session.stub, session.session_id);
  std::fflush(stdout);
  std::fprintf(stderr, "could not read file: %s\n", reason.c_str());
  return kUnreadableFileStatus;
}

// Which standard streams are terminals, asked before anything (a pager) can take their place.
format::Terminals standard_terminals() {
  return {.out = ::isatty(STDOUT_FILENO) == 1, .err = ::isatty(STDERR_FILENO) == 1};
}

// Logs in and runs the chosen run mode: the statement text (which wins over a file), the
// statement file, or else the interactive loop. Returns the exit status.
int run_session(const ClientArgs& args, format::Terminals terminals) {
  // The one read of the stored configuration: from here on the session carries it.
  Result<ClientConfig> config = ClientConfig::get();
  if (!config) return exit_status(RunOutcome::failed(std::move(config.error())));
  format::Settings output = config->output;
  output.terminals = terminals;
  const bool extras = config->interactive_extras;
  Result<Session> session = login_with_config(*config, console::login_streams(output));
  if (!session) return exit_status(RunOutcome::failed(std::move(session.error())));
  if (args.query_input) {
    return exit_status(console::run_statements(*session, *args.query_input, output, extras));
  }
  if (!args.file) return exit_status(console::run_interactive(std::move(*session), output, extras));
  // Read after the login: an unreadable file is reported below the welcome lines.
  const tl::expected<std::string, std::string> text = console::read_statement_file(*args.file);
  if (!text) return report_unreadable_file(*session, text.error());
  return exit_status(console::run_statements(*session, *text, output, extras, extras));
}

}  // namespace

int run_console(int argc, char** argv) {
  occupy_closed_standard_streams();
  // A password in the environment is in the process's memory from its start, whichever source
  // the settings take the password from. One given by -p is left to core dumps: the process list
  // shows it to every user of the machine already.
  if (std::getenv(key_rule(Setting::kPassword).variable) != nullptr) console::stop_core_dumps();
  const format::Terminals terminals = standard_terminals();
  keep_freed_memory();
  const std::vector<std::string_view> arguments(argv, argv + argc);
  tl::expected<ClientArgs, StartupEnding> args = ClientArgs::parse(arguments);
  if (!args) return with_output_checked(emit(args.error()));
  if (args->version) {
    if (std::error_code failed = text::write_to(stdout, std::string(kVersionLabel) + "\n")) {
      return report_write_failure(failed.message());
    }
    return with_output_checked(0);
  }
  console::ConsoleStartupTerminal terminal;
  if (tl::expected<void, StartupEnding> stored = args->use_arg_init_config(terminal); !stored) {
    return emit(stored.error());
  }
  return run_session(*args, terminals);
}

void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();  // otherwise done at exit, which _Exit skips
#endif
  std::_Exit(status);
}

}  // namespace zembrova
