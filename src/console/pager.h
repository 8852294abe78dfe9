#pragma once
// Paging one statement's output: a pager command that reads it on its standard input while it
// runs, like a terminal user expects of `less`.

#include <sys/types.h>

#include <array>
#include <csignal>
#include <iterator>
#include <memory>
#include <string>
#include <tl/expected.hpp>

namespace zembrova::console {

class Pager {
 public:
  // Starts `command` through /bin/sh -c with its standard input reading a pipe, and points the
  // process's standard output at that pipe until the Pager ends. SIGPIPE is ignored meanwhile, so
  // that a pager quit early only makes writes fail (see quit()), and so are SIGINT and SIGQUIT,
  // which the terminal sends the pager as well: Ctrl+C belongs to the pager while it runs, and
  // a pager ended by it ends the statement's output as quitting does. Fails, changing nothing, with
  // a message when the pipe or the process cannot be made, or when the command's program (its first
  // word, when that is a plain word) is found neither as a path nor on PATH.
  static tl::expected<std::unique_ptr<Pager>, std::string> start(const std::string& command);

  // Flushes standard output into the pipe, points standard output back where it was (clearing
  // its error indicator), closes the pipe and waits for the pager to end.
  ~Pager();
  Pager(const Pager&) = delete;
  Pager& operator=(const Pager&) = delete;

  // Whether the pager has stopped reading: a write to standard output has failed.
  bool quit() const;

 private:
  Pager() = default;

  pid_t pid_ = -1;
  int saved_stdout_ = -1;
  // The signals ignored while the pager runs, and their actions before.
  static constexpr int kIgnored[] = {SIGPIPE, SIGINT, SIGQUIT};
  using SavedActions = std::array<struct sigaction, std::size(kIgnored)>;
  static void restore(const SavedActions& saved);
  SavedActions saved_actions_{};
};

}  // namespace zembrova::console
