#include "picture/program_run.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "text/byte_count.h"
#include "text/child_status.h"
#include "text/control_chars.h"
#include "text/program_path.h"
#include "text/sigpipe_held.h"
#include "text/unicode.h"
#include "text/unique_fd.h"

extern char** environ;

namespace zembrova::picture {
namespace {

using Clock = std::chrono::steady_clock;
using text::UniqueFd;

// What is kept of the program's standard error: enough for its first line.
constexpr std::size_t kErrorBytes = 4096;
// A message quotes at most this much of that line.
constexpr std::size_t kErrorLineBytes = 200;
// How often the exit of a program that has closed its output is looked for.
constexpr std::chrono::milliseconds kExitPoll{5};

Failure failure(Failure::Kind kind, std::string message) { return {kind, std::move(message)}; }

Failure timed_out(std::string_view name, const RunLimits& limits) {
  return failure(Failure::Kind::kTimedOut,
                 fmt::format("{} ran longer than {:g} s and was ended", name,
                             static_cast<double>(limits.timeout.count()) / 1000));
}

Failure cancelled(std::string_view name) {
  return failure(Failure::Kind::kCancelled, fmt::format("{} was cancelled", name));
}

Failure cannot_start(std::string_view name, int error) {
  return failure(Failure::Kind::kFailed,
                 fmt::format("could not start {}: {}", name, std::strerror(error)));
}

// A pipe whose two ends are at descriptor 3 or above (so that the child's dup2 onto 0, 1 and 2
// never meets one of them there) and closed on exec; -1 for an end that could not be made.
void make_pipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    ends[0] = ends[1] = -1;
    return;
  }
  for (int i = 0; i < 2; ++i) {
    if (ends[i] < 3) {
      const int moved = ::fcntl(ends[i], F_DUPFD_CLOEXEC, 3);
      ::close(ends[i]);
      ends[i] = moved;
    }
  }
}

bool readable_now(int fd) {
  pollfd poll_fd{fd, POLLIN, 0};
  return fd >= 0 && ::poll(&poll_fd, 1, 0) == 1;
}

// In the child, between fork and exec: only async-signal-safe calls. Never returns.
[[noreturn]] void exec_child(const char* path, char* const argv[], char* const envp[], int in,
                             int out, int err, int report, pid_t parent) {
  ::setpgid(0, 0);
  // The program ends with the console, even when the console is killed.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &default_action, nullptr);
  if (::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
    const int error = errno;
    (void)!::write(report, &error, sizeof error);
    ::_exit(127);
  }
  // Every other descriptor of the console (a socket, the terminal) ends with the exec, the
  // report pipe too; a kernel without close_range leaves those without close-on-exec open.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execve(path, argv, envp);
  const int error = errno;
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

// The first line of what the program wrote to standard error, in visible form.
std::string first_error_line(std::string_view err) {
  const std::size_t start = err.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  std::string_view line = err.substr(start);
  line = line.substr(0, std::min(line.find('\n'), kErrorLineBytes));
  std::string shown;
  text::append_visible(shown, text::is_utf8(line) ? std::string(line) : text::lossy_utf8(line));
  return shown;
}

// One run of a started child, until it is reaped.
class Child {
 public:
  Child(std::string_view name, pid_t pid, const RunLimits& limits)
      : name_(name), pid_(pid), limits_(limits), deadline_(Clock::now() + limits.timeout) {}
  // Reaps the child whatever happened, killing it first when it has not been reaped.
  ~Child() {
    if (pid_ > 0) kill_and_reap();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Kills the child's process group and reaps the child; returns `outcome`.
  Failure end(Failure outcome) {
    kill_and_reap();
    return outcome;
  }

  // Writes `input` to `in` and reads `out` and `err` into `output` and `errors` (the first
  // kErrorBytes) until the child has closed both; closes all three. A failure has ended the child.
  std::optional<Failure> exchange(UniqueFd& in, UniqueFd& out, UniqueFd& err,
                                  std::string_view input, std::string& output,
                                  std::string& errors) {
    // The program may exit before it has read all its input: the write then fails with EPIPE.
    const text::SigpipeHeld sigpipe_held;
    ::fcntl(in.get(), F_SETFL, O_NONBLOCK);
    std::size_t written = 0;
    std::array<char, 64 * 1024> buffer;
    if (input.empty()) ::close(in.release());
    while (out.get() >= 0 || err.get() >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
      if (left.count() <= 0) return end(timed_out(name_, limits_));
      std::array<pollfd, 4> fds = {pollfd{limits_.cancel_fd, POLLIN, 0},
                                   pollfd{out.get(), POLLIN, 0}, pollfd{err.get(), POLLIN, 0},
                                   pollfd{in.get(), POLLOUT, 0}};
      if (::poll(fds.data(), fds.size(), static_cast<int>(left.count())) < 0) {
        if (errno == EINTR) continue;
        return end(cannot_start(name_, errno));
      }
      if (fds[0].revents != 0) return end(cancelled(name_));
      if (fds[3].revents != 0) {
        const ssize_t n = ::write(in.get(), input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        // A program that stopped reading (EPIPE) gets no more; its status tells what it made of
        // it.
        if (written == input.size() || (n < 0 && errno != EAGAIN && errno != EINTR)) {
          ::close(in.release());
        }
      }
      if (fds[1].revents != 0) read_into(out, buffer, output, SIZE_MAX);
      if (output.size() > limits_.max_output_bytes) {
        return end(failure(Failure::Kind::kFailed,
                           fmt::format("{} wrote more than {} and was ended", name_,
                                       text::byte_count_text(limits_.max_output_bytes))));
      }
      if (fds[2].revents != 0) read_into(err, buffer, errors, kErrorBytes);
    }
    if (in.get() >= 0) ::close(in.release());
    return std::nullopt;
  }

  // Waits for the exit of a child that has closed its output, until the deadline; its status.
  tl::expected<int, Failure> wait_exit() {
    while (true) {
      int status = 0;
      const pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
      if (reaped == pid_) {
        pid_ = -1;
        return status;
      }
      if (reaped < 0 && errno != EINTR) {  // reaped by someone else: how it ended is unknown
        pid_ = -1;
        return tl::unexpected(
            failure(Failure::Kind::kFailed,
                    fmt::format("{} ended unseen: {}", name_, std::strerror(errno))));
      }
      if (Clock::now() >= deadline_) return tl::unexpected(end(timed_out(name_, limits_)));
      if (readable_now(limits_.cancel_fd)) return tl::unexpected(end(cancelled(name_)));
      pollfd cancel{limits_.cancel_fd, POLLIN, 0};
      (void)::poll(&cancel, limits_.cancel_fd >= 0 ? 1 : 0, static_cast<int>(kExitPoll.count()));
    }
  }

 private:
  // Reads what `fd` has into `text`, up to `most` bytes of it in all (the rest is read and
  // dropped); closes `fd` at its end.
  template <std::size_t N>
  static void read_into(UniqueFd& fd, std::array<char, N>& buffer, std::string& text,
                        std::size_t most) {
    const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
    if (n > 0) {
      text.append(buffer.data(),
                  std::min(static_cast<std::size_t>(n), most - std::min(most, text.size())));
    } else if (n == 0 || errno != EINTR) {
      ::close(fd.release());
    }
  }

  void kill_and_reap() {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);  // in case it had not made its group yet
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

  std::string_view name_;
  pid_t pid_;
  RunLimits limits_;
  Clock::time_point deadline_;
};

}  // namespace

tl::expected<std::string, Failure> run_program(const Program& program,
                                               const std::vector<std::string>& args,
                                               std::string_view input, const RunLimits& limits) {
  const std::string name(program.name);
  const char* path_variable = std::getenv("PATH");
  const std::string path =
      text::find_on_path(name, path_variable != nullptr ? path_variable : "/usr/bin:/bin");
  if (path.empty()) {
    return tl::unexpected(failure(
        Failure::Kind::kMissingProgram,
        fmt::format("{} is not installed: install the Debian package {}", name, program.package)));
  }
  if (readable_now(limits.cancel_fd)) return tl::unexpected(cancelled(name));

  int ends[4][2];
  for (auto& pipe_ends : ends) make_pipe(pipe_ends);
  const int pipe_error = errno;
  UniqueFd in_read(ends[0][0]), in_write(ends[0][1]), out_read(ends[1][0]), out_write(ends[1][1]),
      err_read(ends[2][0]), err_write(ends[2][1]), report_read(ends[3][0]),
      report_write(ends[3][1]);
  for (const auto& pipe_ends : ends) {
    if (pipe_ends[0] < 0 || pipe_ends[1] < 0) return tl::unexpected(cannot_start(name, pipe_error));
  }
  std::vector<std::string> words = {name};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp = text::environment_without_own_variables();

  const text::ChildStatusKept child_status;  // held until the child is reaped, below
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return tl::unexpected(cannot_start(name, errno));
  if (pid == 0) {
    exec_child(path.c_str(), argv.data(), envp.data(), in_read.get(), out_write.get(),
               err_write.get(), report_write.get(), parent);
  }
  ::setpgid(pid, pid);  // as the child does itself: whichever runs first makes the group
  Child child(program.name, pid, limits);
  for (UniqueFd* end : {&in_read, &out_write, &err_write, &report_write}) {
    ::close(end->release());
  }
  // Exec closes the report pipe; a failed exec writes its errno there first.
  int exec_error = 0;
  ssize_t got = 0;
  while ((got = ::read(report_read.get(), &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  if (got == sizeof exec_error) return tl::unexpected(child.end(cannot_start(name, exec_error)));
  std::string out;
  std::string err;
  if (auto failed = child.exchange(in_write, out_read, err_read, input, out, err)) {
    return tl::unexpected(std::move(*failed));
  }
  const auto status = child.wait_exit();
  if (!status) return tl::unexpected(status.error());
  if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return out;
  std::string message = fmt::format("{} failed", name);
  if (const std::string line = first_error_line(err); !line.empty()) {
    message += ": " + line;
  } else if (WIFSIGNALED(*status)) {
    message += fmt::format(": ended by signal {}", WTERMSIG(*status));
  } else {
    message += fmt::format(" with exit status {}", WEXITSTATUS(*status));
  }
  return tl::unexpected(failure(Failure::Kind::kFailed, std::move(message)));
}

}  // namespace zembrova::picture
