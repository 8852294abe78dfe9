/*
 * Judges from a pager command's text whether the shell could find its program, and builds the
 * environment array for the pager. Pager::start() makes the check before it opens a pipe or
 * changes a signal's action, and later hands the array to posix_spawn. Only a first word that is
 * plain and not the shell's own is looked up; other words count as found and are left to the
 * shell.
 */
#include "console/pager_command.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "text/program_path.h"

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

}  // namespace

bool pager_program_found(std::string_view command) {
  const std::size_t start = command.find_first_not_of(" \t");
  // An empty or blank command names no program, so it counts as not found.
  if (start == std::string_view::npos) return false;
  const std::string_view rest = command.substr(start);
  const std::string word(rest.substr(0, rest.find_first_of(" \t")));
  if (!is_plain_word(word) || is_shell_word(word)) return true;
  // A word with a slash is not searched for on PATH: `./less` is checked as the path it is.
  if (word.find('/') != std::string::npos) return text::is_executable_file(word);
  const char* path = std::getenv("PATH");
  return !text::find_on_path(word, path != nullptr ? path : "/usr/bin:/bin").empty();
}

std::vector<char*> pager_environment() {
  // Static, because the returned entries still point to it after the call.
  static char kLessDefault[] = "LESS=FRX";
  std::vector<char*> entries;
  bool has_less = false;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // The `=` keeps LESSOPEN from counting as LESS; an empty `LESS=` counts as set.
    has_less = has_less || std::string_view(*entry).starts_with("LESS=");
    entries.push_back(*entry);
  }
  if (!has_less) entries.push_back(kLessDefault);
  entries.push_back(nullptr);
  return entries;
}

}  // namespace zembrova::console
