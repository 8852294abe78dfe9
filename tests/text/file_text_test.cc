#include "text/file_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp.h"

namespace zembrova::text {
namespace {

using Read = tl::expected<std::string, FileTextError>;

Read unreadable(std::string reason) {
  return tl::unexpected(FileTextError{FileTextError::Kind::kUnreadable, std::move(reason)});
}

const Read kTooLarge =
    tl::unexpected(FileTextError{FileTextError::Kind::kTooLarge, "file too large"});

// A FIFO without a writer is refused by the regular-only reader at once; the other reader waits
// for a writer, so it is not given one here.
TEST(ReadFileTextTest, WhatEachReaderTakes) {
  const testing::TempDir dir;
  const std::string text = dir.write_file("text", "abc").string();
  const std::string fifo = dir.make_fifo("fifo").string();
  const std::string directory = dir.path().string();
  const std::string missing = (dir.path() / "missing").string();
  struct Case {
    std::string path;
    FileKinds kinds;
    Read expected;
  };
  const std::vector<Case> cases = {
      {text, FileKinds::kRegular, "abc"},
      {text, FileKinds::kAny, "abc"},
      {fifo, FileKinds::kRegular, unreadable("not a regular file")},
      {"/dev/null", FileKinds::kRegular, unreadable("not a regular file")},
      {"/dev/null", FileKinds::kAny, ""},
      {directory, FileKinds::kRegular, unreadable("Is a directory")},
      {directory, FileKinds::kAny, unreadable("Is a directory")},
      {missing, FileKinds::kRegular, unreadable("No such file or directory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(read_file_text(c.path, 100, c.kinds), c.expected);
  }
}

TEST(ReadFileTextTest, BoundAndCheck) {
  const testing::TempDir dir;
  // Reads take 64 KiB at a time: this text needs several, and its "x" comes with the last.
  const std::string long_text = std::string(200000, 'a') + "x";
  const std::string long_file = dir.write_file("long", long_text).string();
  const std::string exact = dir.write_file("exact", std::string(100, 'a')).string();
  const std::string over = dir.write_file("over", std::string(101, 'a')).string();
  const std::string empty = dir.write_file("empty", "").string();
  const FileTextCheck no_x = [](std::string_view so_far) {
    return so_far.find('x') == std::string_view::npos ? std::nullopt
                                                      : std::optional<std::string>("an x");
  };
  const FileTextCheck no_nul = [](std::string_view so_far) {
    return so_far.find('\0') == std::string_view::npos ? std::nullopt
                                                       : std::optional<std::string>("a NUL");
  };
  struct Case {
    std::string path;
    std::size_t max_bytes;
    FileTextCheck check;
    Read expected;
  };
  const std::vector<Case> cases = {
      {exact, 100, {}, std::string(100, 'a')},
      {over, 100, {}, kTooLarge},
      {empty, 0, {}, ""},
      {long_file, long_text.size(), {}, long_text},
      {long_file, long_text.size() - 1, {}, kTooLarge},
      // Endless input ends at the bound.
      {"/dev/zero", 100, {}, kTooLarge},
      {"/dev/zero", 0, {}, kTooLarge},
      {long_file, long_text.size(), no_x, unreadable("an x")},
      {exact, 100, no_x, std::string(100, 'a')},
      // The check stops the read with its first refusal, long before the bound.
      {"/dev/zero", std::size_t{1} << 40, no_nul, unreadable("a NUL")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " within " + std::to_string(c.max_bytes));
    EXPECT_EQ(read_file_text(c.path, c.max_bytes, FileKinds::kAny, c.check), c.expected);
  }
}

// A pipe, made readable by path with its input in place and its writer closed, so that reading
// it neither waits nor depends on timing.
class FilledPipe {
 public:
  explicit FilledPipe(std::string_view input) {
    int ends[2];
    if (::pipe(ends) != 0) std::abort();
    read_end_ = ends[0];
    // Large enough to hold the whole input without a reader.
    if (::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20) < 0) std::abort();
    const bool written =
        ::write(ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(ends[1]);
    if (!written) std::abort();
  }
  ~FilledPipe() { ::close(read_end_); }
  FilledPipe(const FilledPipe&) = delete;
  FilledPipe& operator=(const FilledPipe&) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(read_end_); }

 private:
  int read_end_;
};

// A text as large as the bound, read in several reads, is held in no more than the bound: a
// regular file by its size at once, a pipe by growing straight to the bound.
TEST(ReadFileTextTest, HoldsNoMoreThanTheBound) {
  const testing::TempDir dir;
  const std::string text = std::string(200000, 'a') + "x";
  const std::string file = dir.write_file("text", text).string();
  const FilledPipe pipe(text);
  for (const std::string& path : {file, pipe.path()}) {
    SCOPED_TRACE(path);
    const Read read = read_file_text(path, text.size(), FileKinds::kAny);
    ASSERT_TRUE(read.has_value()) << read.error().reason;
    EXPECT_TRUE(*read == text);
    EXPECT_LE(read->capacity(), text.size());
  }
}

}  // namespace
}  // namespace zembrova::text
