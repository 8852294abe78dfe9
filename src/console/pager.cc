/*
 * Sends what the process writes to standard output through a shell command for as long as a Pager
 * lives. start checks that the program exists, saves standard output and the signal actions,
 * spawns the shell on the read end of a pipe and puts the write end in place of standard output.
 * The destructor undoes this in an order that lets the command see the end of its input before it
 * is waited for. Descriptor 1 and the signal actions belong to the whole process, so other code is
 * affected meanwhile.
 */
#include "console/pager.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace zembrova::console {
namespace {

// Whether `word` holds nothing the shell would read as more than a program name.
bool is_plain_word(std::string_view word) {
  for (const char c : word) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || std::strchr("-_./+", c) != nullptr;
    if (!allowed) return false;
  }
  return !word.empty();
}

// The file type is checked too, because a directory can also pass the X_OK test.
bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// Whether the shell would find the command's program. Only a plain first word is judged: a
// command with quoting, variables or assignments in front is the shell's to read.
bool program_found(std::string_view command) {
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const std::string_view rest = command.substr(start);
  const std::string word(rest.substr(0, rest.find_first_of(" \t")));
  // For "less -R" the word is "less" and is looked up. For "LESS=-R less" it is "LESS=-R", whose
  // "=" is not a plain character, so the command counts as found and the shell decides.
  if (!is_plain_word(word)) return true;
  if (word.find('/') != std::string::npos) return is_executable_file(word);
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    // An empty element of PATH stands for the current directory, as between the colons of
    // "/bin::/usr/bin".
    if (is_executable_file((directory.empty() ? std::string(".") : std::string(directory)) + "/" +
                           word)) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    directories.remove_prefix(colon + 1);
  }
}

std::string failure(std::string_view command, std::string_view reason) {
  return "could not start the pager \"" + std::string(command) + "\": " + std::string(reason);
}

}  // namespace

tl::expected<std::unique_ptr<Pager>, std::string> Pager::start(const std::string& command) {
  if (!program_found(command)) return tl::unexpected(failure(command, "command not found"));
  // Text still buffered belongs to the old standard output; left there, it would come out in the
  // pager.
  std::fflush(stdout);
  // Both this copy and the pipe are close-on-exec. A pager that inherited the pipe's write end
  // would hold its own input open and never see it end.
  const int saved_stdout = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  int pipe_ends[2];
  if (saved_stdout < 0 || ::pipe2(pipe_ends, O_CLOEXEC) != 0) {
    // Kept at once, since close may change errno.
    const int error = errno;
    if (saved_stdout >= 0) ::close(saved_stdout);
    return tl::unexpected(failure(command, std::strerror(error)));
  }
  // Ignored before the pager exists, so that no Ctrl+C can end the console in between; the
  // pager starts with the default actions.
  SavedActions saved{};
  // An ignored signal stays ignored across exec, so the spawn attributes must set these back to
  // their defaults for the pager.
  sigset_t defaults;
  sigemptyset(&defaults);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (std::size_t i = 0; i < std::size(kIgnored); ++i) {
    ::sigaction(kIgnored[i], &ignore, &saved[i]);
    sigaddset(&defaults, kIgnored[i]);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicate does not carry the close-on-exec flag, so the pager keeps it as its standard
  // input.
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, "/bin/sh", &actions, &attributes,
                                    const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  // posix_spawn returns the error number itself instead of setting errno.
  if (spawned != 0) {
    restore(saved);
    ::close(pipe_ends[1]);
    ::close(saved_stdout);
    return tl::unexpected(failure(command, std::strerror(spawned)));
  }

  std::unique_ptr<Pager> pager(new Pager());
  pager->pid_ = pid;
  pager->saved_stdout_ = saved_stdout;
  pager->saved_actions_ = saved;
  ::dup2(pipe_ends[1], STDOUT_FILENO);
  ::close(pipe_ends[1]);
  return pager;
}

Pager::~Pager() {
  // Must come while descriptor 1 is still the pipe, or the last of the statement's output would
  // land on the restored standard output.
  std::fflush(stdout);
  ::dup2(saved_stdout_, STDOUT_FILENO);  // the pipe's last write end closes: the pager sees EOF
  ::close(saved_stdout_);
  // A failed write to a pager that has quit would otherwise stay on the stream and count as lost
  // output when the console checks it at its end.
  std::clearerr(stdout);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Restored only after the wait, so that Ctrl+C pressed in the pager cannot end the console while
  // it is still open.
  restore(saved_actions_);
}

void Pager::restore(const SavedActions& saved) {
  for (std::size_t i = 0; i < std::size(kIgnored); ++i)
    ::sigaction(kIgnored[i], &saved[i], nullptr);
}

// Meaningful only while the Pager lives, as the destructor clears the indicator. Output still in
// the buffer has not been tried yet and does not show here.
bool Pager::quit() const { return std::ferror(stdout) != 0; }

}  // namespace zembrova::console
