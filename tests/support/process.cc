/*
 * Starts programs with posix_spawn in a process group of their own and collects their output
 * through non-blocking pipes. run_process() and RunningProcess share the same path: spawn() sets
 * up the pipes, pump_pipes() moves data until both outputs close or the deadline passes, and
 * wait_for() reaps the child. Output is pumped before waiting, because a child blocked on a full
 * pipe would not exit. At a deadline the whole group is killed, so that the program's own children
 * in it do not keep the pipes open.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "support/console_environment.h"

namespace zembrova::testing {
namespace {

using Clock = std::chrono::steady_clock;

std::string errno_text(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

// Sets the descriptor to -1, which stands for "not open" throughout, so closing twice does
// nothing.
void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Writing to a child that no longer reads its input must give EPIPE, not end the test process.
// Children get the default disposition back through the spawn attributes.
void ignore_sigpipe() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// The result points into `strings`, which must outlive it unchanged; posix_spawn needs the null at
// the end.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// The parent's ends of the child's standard streams, and the input still to be written.
struct Pipes {
  int in = -1;
  int out = -1;
  int err = -1;
  std::string input;
  std::size_t written = 0;

  void close_all() {
    close_fd(in);
    close_fd(out);
    close_fd(err);
  }
};

// Reads from `fd` into `sink` until it would block; closes `fd` at end of output.
void drain(int& fd, std::string& sink) {
  char buffer[65536];
  while (fd >= 0) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      sink.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // EAGAIN means empty for now, so the pipe stays open. End of output and other errors both
      // close it.
      if (n < 0 && errno == EAGAIN) return;
      close_fd(fd);
    }
  }
}

// Waits up to `wait` for any pipe to be ready, then moves data both ways. Returns false when the
// output pipes are both closed.
bool pump_pipes(Pipes& pipes, std::string& out, std::string& err, std::chrono::milliseconds wait) {
  if (pipes.out < 0 && pipes.err < 0) return false;
  pollfd fds[3];
  int count = 0;
  for (int fd : {pipes.out, pipes.err}) {
    if (fd >= 0) fds[count++] = {fd, POLLIN, 0};
  }
  if (pipes.in >= 0) fds[count++] = {pipes.in, POLLOUT, 0};
  // Clamped at 0, since poll takes a negative timeout as waiting without limit.
  int ready = ::poll(fds, count, static_cast<int>(std::max<long>(wait.count(), 0)));
  // A timeout or interruption says nothing about the pipes, so they still count as open; the
  // caller checks its deadline.
  if (ready <= 0) return true;
  // Both are read whichever was ready: an empty one just gives EAGAIN.
  drain(pipes.out, out);
  drain(pipes.err, err);
  if (pipes.in >= 0) {
    while (pipes.written < pipes.input.size()) {
      ssize_t n =
          ::write(pipes.in, pipes.input.data() + pipes.written, pipes.input.size() - pipes.written);
      if (n > 0) {
        pipes.written += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        // The pipe is full; `written` remembers where to go on at the next call.
        if (n < 0 && errno == EAGAIN) break;
        pipes.written = pipes.input.size();  // EPIPE: the child stopped reading
      }
    }
    // Closing is what gives the child end of input. Empty input gets here without a write.
    if (pipes.written == pipes.input.size()) close_fd(pipes.in);
  }
  return pipes.out >= 0 || pipes.err >= 0;
}

// Starts the program with piped standard output and error, and piped or /dev/null input.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const ProcessOptions& options, Pipes& pipes, std::string* failure) {
  ignore_sigpipe();
  // Starting at -1 lets close_pipes() run after any of the pipe2 calls fails.
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  auto close_pipes = [&] {
    for (int* p : {in, out, err}) {
      close_fd(p[0]);
      close_fd(p[1]);
    }
  };
  // O_CLOEXEC keeps these ends out of the started programs, while the copies made by dup2 below
  // stay open. A child that inherited the writing end of its own input would not see it end.
  if ((options.stdin_text && ::pipe2(in, O_CLOEXEC) != 0) || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    *failure = errno_text("pipe", errno);
    close_pipes();
    return -1;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (options.stdin_text) {
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!options.working_directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.working_directory.c_str());
  }

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all, none;
  // The disposition of SIGKILL and SIGSTOP cannot be changed, so they are taken out of the set.
  sigfillset(&all);
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // 0 makes the child's pid its group id, which the kill(-pid) calls rely on.
  posix_spawnattr_setpgroup(&attributes, 0);
  // A new session is a process group of its own too.
  posix_spawnattr_setflags(
      &attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                       (options.without_terminal ? POSIX_SPAWN_SETSID : POSIX_SPAWN_SETPGROUP));

  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<std::string> env_strings = child_environment(options.env);
  std::vector<char*> argv = pointers(argv_strings);
  std::vector<char*> envp = pointers(env_strings);

  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno.
  int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    *failure = errno_text(("cannot start " + program).c_str(), error);
    close_pipes();
    return -1;
  }

  // While this process held a writing end of the output pipes, reading them would not reach the
  // end of output.
  close_fd(in[0]);
  close_fd(out[1]);
  close_fd(err[1]);
  pipes.in = in[1];
  pipes.out = out[0];
  pipes.err = err[0];
  for (int fd : {pipes.in, pipes.out, pipes.err}) {
    // drain() and the writing loop stop at EAGAIN and would block without this. The child's ends
    // are not affected.
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  if (options.stdin_text) pipes.input = *options.stdin_text;
  return pid;
}

// Waits for the program to end; at `deadline` kills its process group and keeps waiting.
void wait_for(pid_t pid, Clock::time_point deadline, ProcessResult& result) {
  int status = 0;
  for (;;) {
    rusage usage{};
    pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    // On Linux ru_maxrss is in KiB.
    if (done == pid) result.peak_rss_kib = usage.ru_maxrss;
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      result.failure = errno_text("wait4", errno);
      return;
    }
    // timed_out also keeps the kill from being repeated, including when run_process() has already
    // sent it.
    if (!result.timed_out && Clock::now() >= deadline) {
      ::kill(-pid, SIGKILL);
      result.timed_out = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// The cast cuts off fractions, so 1 ms is added: with 0.4 ms left, poll waits 1 ms instead of
// spinning on 0.
std::chrono::milliseconds until(Clock::time_point deadline) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()) +
         std::chrono::milliseconds(1);
}

}  // namespace

std::string ProcessResult::describe() const {
  std::string text;
  if (!failure.empty()) {
    text = "not run: " + failure;
  } else if (timed_out) {
    text = "timed out and killed";
  } else if (signal != 0) {
    text = "killed by signal " + std::to_string(signal);
  } else {
    text = "exit status " + std::to_string(exit_code);
  }
  return text + "\n--- stdout ---\n" + out + "\n--- stderr ---\n" + err + "\n--- end ---";
}

ProcessResult run_process(const std::string& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
  ProcessResult result;
  Pipes pipes;
  pid_t pid = spawn(program, args, options, pipes, &result.failure);
  if (pid < 0) return result;
  Clock::time_point deadline = Clock::now() + options.timeout;
  while (Clock::now() < deadline && pump_pipes(pipes, result.out, result.err, until(deadline))) {
  }
  // Pipes still open here mean the deadline passed. A program that closed both but runs on is left
  // to wait_for(), with the same deadline.
  if (pipes.out >= 0 || pipes.err >= 0) {
    ::kill(-pid, SIGKILL);
    result.timed_out = true;
    // The killed group closes its ends; collect what it wrote before that.
    while (pump_pipes(pipes, result.out, result.err, std::chrono::milliseconds(1000))) {
    }
  }
  pipes.close_all();
  wait_for(pid, deadline, result);
  return result;
}

std::unique_ptr<RunningProcess> RunningProcess::start(const std::string& program,
                                                      const std::vector<std::string>& args,
                                                      const ProcessOptions& options,
                                                      std::string* failure) {
  ProcessOptions without_input = options;
  // Without input text spawn() opens /dev/null, so there is no input pipe to look after.
  without_input.stdin_text.reset();
  Pipes pipes;
  pid_t pid = spawn(program, args, without_input, pipes, failure);
  if (pid < 0) return nullptr;
  std::unique_ptr<RunningProcess> process(new RunningProcess());
  process->pid_ = pid;
  process->out_fd_ = pipes.out;
  process->err_fd_ = pipes.err;
  return process;
}

RunningProcess::~RunningProcess() {
  // Kills the group and reaps the child, which would otherwise stay a zombie.
  if (!finished_) {
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  close_fd(out_fd_);
  close_fd(err_fd_);
}

bool RunningProcess::pump(std::chrono::milliseconds wait) {
  // Lends the descriptors to pump_pipes() and takes them back, as it sets those it closes to -1.
  Pipes pipes;
  pipes.out = out_fd_;
  pipes.err = err_fd_;
  bool open = pump_pipes(pipes, out_, err_, wait);
  out_fd_ = pipes.out;
  err_fd_ = pipes.err;
  return open;
}

std::optional<std::string> RunningProcess::read_line(std::chrono::milliseconds timeout) {
  Clock::time_point deadline = Clock::now() + timeout;
  for (;;) {
    // out_ may hold several lines: from "a\nb" this returns "a" and keeps "b" for the next call. A
    // last line without a newline is not returned here but is left for stop().
    std::size_t end = out_.find('\n');
    if (end != std::string::npos) {
      std::string line = out_.substr(0, end);
      out_.erase(0, end + 1);
      return line;
    }
    if (out_fd_ < 0 || Clock::now() >= deadline || !pump(until(deadline))) {
      // The output may have ended right after a last complete line.
      if (out_.find('\n') == std::string::npos) return std::nullopt;
    }
  }
}

// The signal goes to the program alone; only when `timeout` runs out does wait_for() kill the
// group. Output is collected meanwhile, so a program that writes while shutting down is not held
// up.
ProcessResult RunningProcess::stop(int signal, std::chrono::milliseconds timeout) {
  ProcessResult result;
  if (!finished_) {
    ::kill(pid_, signal);
    Clock::time_point deadline = Clock::now() + timeout;
    while (Clock::now() < deadline && pump(until(deadline))) {
    }
    close_fd(out_fd_);
    close_fd(err_fd_);
    wait_for(pid_, deadline, result);
    // Keeps the destructor and a second stop() from signalling a pid that is already reaped and
    // may belong to another process.
    finished_ = true;
  }
  result.out = std::move(out_);
  result.err = std::move(err_);
  // A moved-from string has unspecified contents; cleared, a second stop() returns empty output.
  out_.clear();
  err_.clear();
  return result;
}

}  // namespace zembrova::testing
