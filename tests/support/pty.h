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
  // in code not built with the sanitizer, holds its handler back until it wakes.
  bool wait_until_polling(std::chrono::milliseconds timeout);
  // Waits up to `timeout` for the program to end, reading its output meanwhile, and returns its
  // status with the whole terminal output in `out` (kills it when the timeout runs out).
  ProcessResult wait_exit(std::chrono::milliseconds timeout);
  pid_t pid() const { return pid_; }
  // The terminal's modes as the program set them (or as the test set them last).
  termios modes() const;
  // Sets the terminal's modes, as a shell does before it resumes a stopped job.
  void set_modes(const termios& modes);
  // Everything the program has written to the terminal so far.
  const std::string& output() const { return output_; }

 private:
  PtyProcess() = default;
  // Appends whatever the terminal has to output, waiting at most `wait`; false at end of output.
  bool pump(std::chrono::milliseconds wait);

  pid_t pid_ = -1;
  int master_fd_ = -1;
  std::string output_;
  std::size_t match_end_ = 0;
  bool output_ended_ = false;
};

}  // namespace zembrova::testing
