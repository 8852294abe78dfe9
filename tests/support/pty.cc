#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "support/console_environment.h"

namespace zembrova::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds remaining(Clock::time_point deadline) {
  return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                  std::chrono::milliseconds(0));
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Runs in the child between fork and exec, where only async-signal-safe calls are allowed: every
// argument is prepared before the fork. Signals the test program ignores would stay ignored
// across exec; the console gets the default handling, except for the `ignored` ones.
[[noreturn]] void exec_child(const char* program, char* const* argv, char* const* envp,
                             const char* working_directory, const std::vector<int>& ignored) {
  signal(SIGPIPE, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  for (const int number : ignored) signal(number, SIG_IGN);
  if (working_directory[0] != '\0' && chdir(working_directory) != 0) _exit(127);
  execve(program, argv, envp);
  _exit(127);
}

void write_report(int fd, int value) {
  while (write(fd, &value, sizeof value) < 0 && errno == EINTR) {
  }
}

// The stand-in shell of start_job, in the child that leads the terminal's session (as
// exec_child, async-signal-safe calls only): starts the job, writes its process id to `reports`,
// then each status waitpid gives for it, and ends once the job has ended.
[[noreturn]] void run_job(const char* program, char* const* argv, char* const* envp,
                          const char* working_directory, int reports) {
  const pid_t job = fork();
  if (job < 0) _exit(127);
  if (job == 0) {
    // The job takes the terminal itself before it starts, so that it never reads it from the
    // background; a background group asks for it with SIGTTOU blocked.
    setpgid(0, 0);
    sigset_t terminal_output;
    sigemptyset(&terminal_output);
    sigaddset(&terminal_output, SIGTTOU);
    sigset_t mask;
    sigprocmask(SIG_BLOCK, &terminal_output, &mask);
    tcsetpgrp(STDIN_FILENO, getpid());
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    exec_child(program, argv, envp, working_directory, {});
  }
  setpgid(job, job);
  write_report(reports, job);
  while (true) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(127);
    }
    write_report(reports, status);
    if (!WIFSTOPPED(status)) _exit(0);
  }
}

// Reads one report of a job's shell, waiting at most `wait`; nullopt when none came.
std::optional<int> read_report(int fd, std::chrono::milliseconds wait) {
  pollfd report{fd, POLLIN, 0};
  if (poll(&report, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
  int value = 0;
  ssize_t got;
  while ((got = read(fd, &value, sizeof value)) < 0 && errno == EINTR) {
  }
  if (got != static_cast<ssize_t>(sizeof value)) return std::nullopt;
  return value;
}

}  // namespace

std::unique_ptr<PtyProcess> PtyProcess::start(const std::string& program,
                                              const std::vector<std::string>& args,
                                              const ProcessOptions& options, std::string* failure) {
  return launch(program, args, options, failure, false);
}

std::unique_ptr<PtyProcess> PtyProcess::start_job(const std::string& program,
                                                  const std::vector<std::string>& args,
                                                  const ProcessOptions& options,
                                                  std::string* failure) {
  return launch(program, args, options, failure, true);
}

std::unique_ptr<PtyProcess> PtyProcess::launch(const std::string& program,
                                               const std::vector<std::string>& args,
                                               const ProcessOptions& options, std::string* failure,
                                               bool job) {
  std::vector<std::string> arg_strings{program};
  arg_strings.insert(arg_strings.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers(arg_strings);
  std::vector<std::string> env_strings = child_environment(options.env);
  std::vector<char*> envp = pointers(env_strings);
  int reports[2] = {-1, -1};
  if (job && pipe2(reports, O_CLOEXEC) != 0) {
    *failure = std::string("pipe2: ") + std::strerror(errno);
    return nullptr;
  }

  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  int master_fd = -1;
  pid_t pid = forkpty(&master_fd, nullptr, nullptr, &size);
  if (pid < 0) {
    *failure = std::string("forkpty: ") + std::strerror(errno);
    for (int fd : reports) {
      if (fd >= 0) close(fd);
    }
    return nullptr;
  }
  if (pid == 0 && job) {
    run_job(program.c_str(), argv.data(), envp.data(), options.working_directory.c_str(),
            reports[1]);
  }
  if (pid == 0) {
    exec_child(program.c_str(), argv.data(), envp.data(), options.working_directory.c_str(),
               options.ignored_signals);
  }

  fcntl(master_fd, F_SETFL, fcntl(master_fd, F_GETFL) | O_NONBLOCK);
  fcntl(master_fd, F_SETFD, FD_CLOEXEC);
  std::unique_ptr<PtyProcess> process(new PtyProcess());
  process->pid_ = pid;
  process->leader_ = pid;
  process->master_fd_ = master_fd;
  if (job) {
    close(reports[1]);
    process->reports_fd_ = reports[0];
    const std::optional<int> job_pid = read_report(reports[0], std::chrono::seconds(10));
    if (!job_pid) {
      *failure = "the stand-in shell did not start the job";
      return nullptr;
    }
    process->pid_ = *job_pid;
  }
  return process;
}

PtyProcess::~PtyProcess() {
  if (leader_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(leader_, nullptr, 0);
  }
  if (master_fd_ >= 0) close(master_fd_);
  if (reports_fd_ >= 0) close(reports_fd_);
}

// On Linux the mode requests on the master side act on the terminal the program sees.
termios PtyProcess::modes() const {
  termios modes{};
  tcgetattr(master_fd_, &modes);
  return modes;
}

void PtyProcess::set_modes(const termios& modes) { tcsetattr(master_fd_, TCSANOW, &modes); }

void PtyProcess::type(std::string_view keys) {
  while (!keys.empty()) {
    ssize_t n = write(master_fd_, keys.data(), keys.size());
    if (n > 0) {
      keys.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd fd{master_fd_, POLLOUT, 0};
      poll(&fd, 1, 100);
    } else {
      return;  // the program has gone; the test sees that in its output
    }
  }
}

bool PtyProcess::pump(std::chrono::milliseconds wait) {
  if (output_ended_) return false;
  pollfd fd{master_fd_, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
  char buffer[4096];
  while (true) {
    ssize_t n = read(master_fd_, buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      return true;
    } else {
      // EIO: every slave descriptor is closed, the program and its children have gone.
      output_ended_ = true;
      return false;
    }
  }
}

bool PtyProcess::wait_for(std::string_view needle, std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    std::size_t at = output_.find(needle, match_end_);
    if (at != std::string::npos) {
      match_end_ = at + needle.size();
      return true;
    }
    if (Clock::now() >= deadline || !pump(remaining(deadline))) {
      at = output_.find(needle, match_end_);
      if (at == std::string::npos) return false;
      match_end_ = at + needle.size();
      return true;
    }
  }
}

bool PtyProcess::wait_until_polling(std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  // The first field of /proc/PID/syscall is the number of the call the main thread is blocked
  // in, or "running".
  const std::string syscall_file = "/proc/" + std::to_string(pid_) + "/syscall";
  const std::string polling = std::to_string(SYS_ppoll) + " ";
  while (true) {
    std::ifstream file(syscall_file);
    std::string line;
    if (!std::getline(file, line)) return false;  // the program has ended
    if (line.starts_with(polling)) return true;
    if (Clock::now() >= deadline) return false;
    pump(std::chrono::milliseconds(1));
  }
}

bool PtyProcess::wait_until_idle(std::chrono::milliseconds timeout) {
  if (!wait_until_polling(timeout)) return false;
  pump(std::chrono::milliseconds(0));
  return true;
}

void PtyProcess::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_fd_, TIOCSWINSZ, &size);
}

int PtyProcess::wait_stopped(std::chrono::milliseconds timeout) {
  if (reports_fd_ < 0 || job_status_) return 0;
  Clock::time_point deadline = Clock::now() + timeout;
  while (true) {
    if (const std::optional<int> status = read_report(reports_fd_, std::chrono::milliseconds(0))) {
      if (WIFSTOPPED(*status)) return WSTOPSIG(*status);
      job_status_ = *status;
      return 0;
    }
    if (Clock::now() >= deadline) return 0;
    if (!pump(std::min(remaining(deadline), std::chrono::milliseconds(5)))) poll(nullptr, 0, 5);
  }
}

ProcessResult PtyProcess::wait_exit(std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  ProcessResult result;
  int status = 0;
  while (true) {
    pid_t done = waitpid(leader_, &status, WNOHANG);
    if (done == leader_) break;
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(leader_, &status, 0);
      result.timed_out = true;
      break;
    }
    // Once the output has ended the exit follows at once; pause briefly instead of spinning.
    if (!pump(std::min(remaining(deadline), std::chrono::milliseconds(20)))) poll(nullptr, 0, 5);
  }
  // A job's status is the last its shell reported; the shell has ended, so every report is there.
  while (reports_fd_ >= 0 && !job_status_) {
    const std::optional<int> report = read_report(reports_fd_, std::chrono::milliseconds(0));
    if (!report) break;
    if (!WIFSTOPPED(*report)) job_status_ = *report;
  }
  if (job_status_) status = *job_status_;
  leader_ = -1;
  // Collect what the program wrote just before it ended; the output ends soon after the exit.
  for (int i = 0; i < 100 && pump(std::chrono::milliseconds(10)); ++i) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.out = output_;
  return result;
}

}  // namespace zembrova::testing
