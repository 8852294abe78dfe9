#include "console/desktop_open.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "text/child_status.h"
#include "text/program_path.h"

namespace zembrova::console {
namespace {

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// Starts `words` detached, with no shell: in a session of its own (it may outlive the console
// and its terminal), its standard streams on /dev/null, not waited for (a grandchild, which init
// reaps). Fails with the reason when it could not be started (no such program).
tl::expected<void, std::string> start_detached(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp = text::environment_without_own_variables();
  // The first child's status is waited for even when the console started with SIGCHLD ignored.
  const text::ChildStatusKept status_kept;
  // The grandchild writes its exec's errno here; the pipe closes unwritten when exec works.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return tl::unexpected(std::string(std::strerror(errno)));
  const pid_t child = ::fork();
  if (child == 0) {
    // Only calls that are safe after fork in a threaded process, until exec.
    ::close(report[0]);
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 1 : 0);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (const int signal_number : {SIGPIPE, SIGINT, SIGQUIT}) {
      ::sigaction(signal_number, &default_action, nullptr);
    }
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null >= 0) {
      for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    }
    // None of the console's other descriptors (sockets, the terminal) outlives the exec.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execvpe(argv[0], argv.data(), envp.data());
    const int error = errno;
    (void)!::write(report[1], &error, sizeof error);
    ::_exit(127);
  }
  const int fork_error = errno;
  ::close(report[1]);
  if (child < 0) {
    ::close(report[0]);
    return tl::unexpected(std::string(std::strerror(fork_error)));
  }
  int status = 0;
  pid_t waited = 0;
  do {
    waited = ::waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  int error = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof error)) {
    return tl::unexpected(std::string(std::strerror(error)));
  }
  // The first child ends at once, with 0 once it has started the program's process.
  if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return tl::unexpected(std::string("it could not be started"));
  }
  return {};
}

}  // namespace

bool desktop_present() { return set("DISPLAY") || set("WAYLAND_DISPLAY"); }

tl::expected<std::string, std::string> open_on_desktop(const std::string& path) {
  const std::string opener = set("BROWSER") ? std::getenv("BROWSER") : "xdg-open";
  if (auto started = start_detached({opener, path}); !started) {
    return tl::unexpected("cannot start " + opener + " (" + started.error() + ")");
  }
  return opener;
}

}  // namespace zembrova::console
