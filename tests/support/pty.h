#pragma once
// PtyProcess: a program run on a pseudo-terminal, so that it sees a terminal on its standard
// streams, and driven by a test as a user at the keyboard would drive it.
//
//   auto console = PtyProcess::start(program, args, options, &failure);
//   ASSERT_TRUE(console->wait_for(">> ", 5s)) << console->output();
//   console->type("RETURN 1;\r");

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"

namespace zembrova::testing {

class PtyProcess {
 public:
  // Starts `program` (a path) with `args` (without argv[0]) as the session leader of a new
  // 24x80 pseudo-terminal, with options.env, options.working_directory and
  // options.ignored_signals applied (stdin_text and timeout are not used). On failure the result
  // holds nullptr and `failure` says why.
  static std::unique_ptr<PtyProcess> start(const std::string& program,
                                           const std::vector<std::string>& args,
                                           const ProcessOptions& options, std::string* failure);
  // Starts `program` as a shell with job control starts a job in the foreground: in a process
  // group of its own that is the terminal's foreground group, as the child of a stand-in shell
  // that leads the terminal's session and only reports what becomes of its job. Only then do
  // the stop key and SIGTSTP stop the program: the kernel does not stop a process group whose
  // parent is outside its session (an orphaned group), as that of start() is. The stand-in
  // shell never takes the terminal back, as a shell that resumes the job in the foreground (fg)
  // would have given it back by the time the test sends SIGCONT.
  static std::unique_ptr<PtyProcess> start_job(const std::string& program,
                                               const std::vector<std::string>& args,
                                               const ProcessOptions& options, std::string* failure);
  // Kills the program (SIGKILL) if it still runs.
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Writes the bytes to the terminal as if typed ("\r" is the Enter key, "\x03" Ctrl+C, "\x04"
  // Ctrl+D).
  void type(std::string_view keys);
  // Reads output until `needle` occurs after the end of the previous match (or the start), then
  // moves past it. False when the output ends or the timeout runs out first.
  bool wait_for(std::string_view needle, std::chrono::milliseconds timeout);
  // Waits until the program's main thread is blocked in ppoll, as the console's line editor is
  // while it waits for a key, reading output meanwhile; false when the timeout runs out first. A
  // signal sent then (by a key or by kill) is taken by that thread itself. Sent while it is busy,
  // the signal goes to another thread, and under ThreadSanitizer one of gRPC's threads, blocked
  // in code not built with the sanitizer, holds its handler back until it wakes. (Not for a
  // console that holds a password from the prompt or the environment when the tests do not run
  // as root: it makes itself not dumpable, and its /proc files become root's.)
  bool wait_until_polling(std::chrono::milliseconds timeout);
  // Waits as wait_until_polling does, then reads all the output there is: output() then holds
  // everything the program wrote before it began to wait. (Race-free once output shows that the
  // program has taken the keys typed last, as when a text they draw has been waited for.)
  bool wait_until_idle(std::chrono::milliseconds timeout);
  // Gives the terminal `rows` and `columns`, which sends SIGWINCH to its foreground group.
  void resize(int rows, int columns);
  // Waits up to `timeout` for the program to end, reading its output meanwhile, and returns its
  // status with the whole terminal output in `out` (kills it when the timeout runs out).
  ProcessResult wait_exit(std::chrono::milliseconds timeout);
  // For a program of start_job: waits until it stops, as its shell learns from waitpid with
  // WUNTRACED, reading output meanwhile, and returns the signal that stopped it; 0 when it ends
  // or the timeout runs out first (and at once for a program of start()).
  int wait_stopped(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }
  // The terminal's modes as the program set them (or as the test set them last).
  termios modes() const;
  // Sets the terminal's modes, as a shell does before it resumes a stopped job.
  void set_modes(const termios& modes);
  // Everything the program has written to the terminal so far.
  const std::string& output() const { return output_; }

 private:
  PtyProcess() = default;
  static std::unique_ptr<PtyProcess> launch(const std::string& program,
                                            const std::vector<std::string>& args,
                                            const ProcessOptions& options, std::string* failure,
                                            bool job);
  // Appends whatever the terminal has to output, waiting at most `wait`; false at end of output.
  bool pump(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  // The process this object waits for: the program, or the stand-in shell of a job.
  pid_t leader_ = -1;
  int master_fd_ = -1;
  // A job's shell writes each status that waitpid gives it for the job here, as an int.
  int reports_fd_ = -1;
  // The status with which a job ended, once a report said so.
  std::optional<int> job_status_;
  std::string output_;
  std::size_t match_end_ = 0;
  bool output_ended_ = false;
};

}  // namespace zembrova::testing
