#include "console/pager.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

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

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

// The words /bin/sh itself runs as the first word of a command: its builtins and keywords.
constexpr std::string_view kShellWords[] = {
    ".",      "alias",   "bg",    "break", "case",   "cd",   "chdir",   "command",  "continue",
    "do",     "done",    "echo",  "elif",  "else",   "esac", "eval",    "exec",     "exit",
    "export", "false",   "fc",    "fg",    "fi",     "for",  "getopts", "hash",     "if",
    "in",     "jobs",    "kill",  "local", "printf", "pwd",  "read",    "readonly", "return",
    "set",    "shift",   "test",  "then",  "times",  "trap", "true",    "type",     "ulimit",
    "umask",  "unalias", "unset", "until", "wait",   "while"};

bool is_shell_word(std::string_view word) {
  return std::find(std::begin(kShellWords), std::end(kShellWords), word) != std::end(kShellWords);
}

// Whether the shell would find the command's program. Only a plain first word is judged: a
// command with quoting, variables or assignments in front is the shell's to read, and so is one
// the shell runs itself.
bool program_found(std::string_view command) {
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  const std::string_view rest = command.substr(start);
  const std::string word(rest.substr(0, rest.find_first_of(" \t")));
  if (!is_plain_word(word) || is_shell_word(word)) return true;
  if (word.find('/') != std::string::npos) return is_executable_file(word);
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    if (is_executable_file((directory.empty() ? std::string(".") : std::string(directory)) + "/" +
                           word)) {
      return true;
    }
    if (colon == std::string_view::npos) return false;
    directories.remove_prefix(colon + 1);
  }
}

// The console's environment, with LESS=FRX added when LESS is not in it.
std::vector<char*> pager_environment() {
  static char kLessDefault[] = "LESS=FRX";
  std::vector<char*> entries;
  bool has_less = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    has_less = has_less || std::string_view(*entry).starts_with("LESS=");
    entries.push_back(*entry);
  }
  if (!has_less) entries.push_back(kLessDefault);
  entries.push_back(nullptr);
  return entries;
}

std::string failure(std::string_view command, std::string_view reason) {
  return "could not start the pager \"" + std::string(command) + "\": " + std::string(reason);
}

}  // namespace

tl::expected<std::unique_ptr<Pager>, std::string> Pager::start(const std::string& command,
                                                               const Terminal& terminal,
                                                               bool ignore_interrupt) {
  if (!program_found(command)) return tl::unexpected(failure(command, "command not found"));
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0)
    return tl::unexpected(failure(command, std::strerror(errno)));
  // The console's end never blocks, so that whoever feeds the pager can watch it meanwhile.
  ::fcntl(pipe_ends[1], F_SETFL, O_NONBLOCK);
  std::unique_ptr<Pager> pager(new Pager());
  pager->input_ = pipe_ends[1];
  pager->terminal_ = terminal.out;
  if (termios modes{}; ::tcgetattr(terminal.out, &modes) == 0) pager->terminal_modes_ = modes;
  // Ignored before the pager exists, so that no Ctrl+C can end the console in between; the
  // pager starts with the default actions.
  sigset_t defaults;
  sigemptyset(&defaults);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  pager->interrupt_ignored_ = ignore_interrupt;
  for (std::size_t i = 0; i < std::size(kIgnored); ++i) {
    sigaddset(&defaults, kIgnored[i]);
    if (kIgnored[i] == SIGINT && !ignore_interrupt) continue;
    ::sigaction(kIgnored[i], &ignore, &pager->saved_actions_[i]);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal.out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal.err, STDERR_FILENO);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  std::vector<char*> environment = pager_environment();
  const int spawned = ::posix_spawn(&pager->pid_, "/bin/sh", &actions, &attributes,
                                    const_cast<char* const*>(argv), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipe_ends[0]);
  if (spawned != 0) {
    pager->pid_ = -1;
    pager->terminal_modes_.reset();
    return tl::unexpected(failure(command, std::strerror(spawned)));  // ~Pager undoes the rest
  }
  return pager;
}

Pager::~Pager() { wait(); }

void Pager::close_input() {
  if (input_ < 0) return;
  ::close(input_);
  input_ = -1;
}

void Pager::wait() {
  close_input();
  if (terminal_ < 0) return;
  if (pid_ >= 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (terminal_modes_) ::tcsetattr(terminal_, TCSANOW, &*terminal_modes_);
  restore();
  terminal_ = -1;
}

void Pager::restore() {
  for (std::size_t i = 0; i < std::size(kIgnored); ++i) {
    if (kIgnored[i] == SIGINT && !interrupt_ignored_) continue;
    ::sigaction(kIgnored[i], &saved_actions_[i], nullptr);
  }
}

}  // namespace zembrova::console
