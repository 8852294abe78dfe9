#pragma once
// Running programs from tests: a finished run with captured output (run_process), and a program
// that keeps running while the test talks to it (RunningProcess).

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembrova::testing {

struct ProcessOptions {
  // Text written to the program's standard input, which is then closed; nullopt connects
  // standard input to /dev/null.
  std::optional<std::string> stdin_text;
  // Changes to the inherited environment: a value sets the variable, nullopt removes it. The
  // console's ZEMBROVA_* variables are not inherited; only those set here reach the program
  // (support/console_environment.h).
  std::map<std::string, std::optional<std::string>> env;
  // Working directory of the program; empty keeps the current one.
  std::string working_directory;
  // Whether the program starts a session of its own, without a controlling terminal (so that
  // /dev/tty cannot be opened), instead of a process group of its own.
  bool without_terminal = false;
  // run_process kills the program (and every process of its group) after this long.
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};
  // Signals the program starts with ignored, as some parents leave SIGCHLD; applied by
  // PtyProcess only.
  std::vector<int> ignored_signals;
};

// Whether a program's peak resident memory is its own memory. Under ThreadSanitizer it also holds
// the shadow that the sanitizer keeps beside every byte the program touches, about four times
// that memory, so a bound on it says little about the program there; the other builds check it.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kPeakRssIsThePrograms = false;
#else
inline constexpr bool kPeakRssIsThePrograms = true;
#endif

struct ProcessResult {
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
  // The exit status when the program exited, else -1.
  int exit_code = -1;
  // The signal that ended the program, else 0.
  int signal = 0;
  // The program's peak resident memory in KiB (its own, not its children's), once it has ended.
  // The kernel counts the test program's own peak at the start among it, so it is the larger of
  // the two: a bound below the test program's own memory cannot hold (AddressSanitizer's
  // quarantine takes a test program past 200 MiB when it repeats its tests). See
  // kPeakRssIsThePrograms.
  long peak_rss_kib = 0;
  // True when the timeout ran out and the program was killed.
  bool timed_out = false;
  // Why the program could not be started (empty when it was started).
  std::string failure;

  // True when the program ran and ended with exit status 0.
  bool succeeded() const { return failure.empty() && exit_code == 0; }
  // A readable summary of the whole result (status, stdout, stderr) for test failure messages.
  std::string describe() const;
};

// Runs `program` (a path; no PATH search) with `args` (without argv[0]) until it ends or the
// timeout runs out, reading both output pipes as the program writes them so that large outputs
// cannot block it. The program runs in its own process group with default signal handling.
ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {});

// A program started in the background with its standard output and standard error piped to the
// test. The destructor kills it (SIGKILL to its process group) if it is still running.
class RunningProcess {
 public:
  // Starts the program with standard input from /dev/null; on failure the result holds nullptr
  // and `failure` says why. options.stdin_text and options.timeout are not used: the caller
  // decides how long to wait.
  static std::unique_ptr<RunningProcess> start(const std::string& program,
                                               const std::vector<std::string>& args,
                                               const ProcessOptions& options, std::string* failure);
  ~RunningProcess();
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Reads standard output up to and including the next line feed and returns the line without
  // it; nullopt when the output ends or the timeout runs out first. Standard error is collected
  // meanwhile.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Sends `signal` to the program, waits up to `timeout` for it to end (then kills it), and
  // returns its status with all output not yet returned by read_line.
  ProcessResult stop(int signal, std::chrono::milliseconds timeout);

 private:
  RunningProcess() = default;
  // Reads whatever is available on the open pipes, waiting at most `wait`; false when both are
  // closed.
  bool pump(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  bool finished_ = false;
};

}  // namespace zembrova::testing
