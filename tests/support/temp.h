#pragma once
// Temporary directories for tests: created fresh, removed with everything in them.

#include <filesystem>
#include <string>
#include <string_view>

namespace zembrova::testing {

class TempDir {
 public:
  // Creates a new empty directory under $TMPDIR (or /tmp). Aborts the test program when that
  // fails, since no test can run without it.
  TempDir();
  // Removes the directory and its contents.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to the file `name` (a path relative to the directory; missing parent
  // directories are created), replacing any earlier content, and returns its full path.
  std::filesystem::path write_file(std::string_view name, std::string_view content) const;
  // Makes a FIFO called `name` in the directory, with no writer, and returns its full path.
  // Aborts the test program when that fails.
  std::filesystem::path make_fifo(std::string_view name) const;
  // The whole content of the file `name`, or an empty text when it cannot be read.
  std::string read_file(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace zembrova::testing
