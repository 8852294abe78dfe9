#pragma once
// What the fuzz targets share: reporting a broken rule as a finding, and files for the entry
// points that read from a path.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace zembrova::fuzz {

// Reports that the code under test broke a rule and ends the run with a crash, so that libFuzzer
// keeps the input that caused it.
[[noreturn]] inline void finding(std::string_view what) {
  std::fprintf(stderr, "==finding== %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// Reports a finding unless the rule holds.
inline void expect(bool holds, std::string_view rule) {
  if (!holds) finding(rule);
}

// The path of a file named `name` in a directory of this process's own, holding `bytes` (the
// file is rewritten on every call; the directory goes when the process exits normally). The
// directory is in memory where the system offers it: a disk would slow every run down.
inline std::string scratch_file(const std::string& name, std::string_view bytes) {
  static const std::string directory = [] {
    static std::string made = std::filesystem::is_directory("/dev/shm")
                                  ? "/dev/shm/zembrova-fuzz-XXXXXX"
                                  : "/tmp/zembrova-fuzz-XXXXXX";
    if (mkdtemp(made.data()) == nullptr) finding("cannot make a scratch directory");
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(made, ignored);
    });
    return made;
  }();
  const std::string path = directory + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) finding("cannot write a scratch file");
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) finding("cannot write a scratch file");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
  return path;
}

}  // namespace zembrova::fuzz
