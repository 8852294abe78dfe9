/*
 * Gives a test a directory of its own and helpers that put files and FIFOs in it and read them
 * back. The constructor settles `path_`, which the other methods build on, and the destructor
 * removes the tree.
 */
#include "support/temp.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zembrova::testing {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zembrova-test-XXXXXX";
  // `mkdtemp` replaces the X's in place, so it needs a writable buffer; afterwards `pattern` holds
  // the real name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code `remove_all` reports failure instead of throwing, which must not happen in
  // a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write_file(std::string_view name, std::string_view content) const {
  std::filesystem::path file = path_ / name;
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  std::ofstream stream(file, std::ios::binary | std::ios::trunc);
  stream.write(content.data(), static_cast<std::streamsize>(content.size()));
  return file;
}

std::filesystem::path TempDir::make_fifo(std::string_view name) const {
  std::filesystem::path fifo = path_ / name;
  if (::mkfifo(fifo.c_str(), 0600) != 0) {
    std::perror("mkfifo");
    std::abort();
  }
  return fifo;
}

std::string TempDir::read_file(std::string_view name) const {
  std::ifstream stream(path_ / name, std::ios::binary);
  std::ostringstream content;
  content << stream.rdbuf();
  return content.str();
}

}  // namespace zembrova::testing
