/*
 * Opens regular files, /dev/full, FIFOs and a directory through OutputFile::open and checks what
 * the stream, failure() and close() then report. The second argument of open is a callback that
 * gets the waiting work and a way to interrupt it; tests whose open must return at once pass
 * never_waits, which fails the test when it is reached. Text goes out through written, so that a
 * system error is known before the check.
 */
#include "console/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/temp.h"

namespace zembrova::console {
namespace {

// Nothing to wait for: a test that reaches it has an open that should not have waited.
bool never_waits(const std::function<void()>& /*work*/,
                 const std::function<void()>& /*interrupt*/) {
  ADD_FAILURE() << "the open waited";
  return false;
}

// The flush matters: fwrite may leave a short text in the stdio buffer, and a full device or a
// closed pipe shows only when the bytes reach the descriptor.
std::error_code written(OutputFile& file, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), file.stream());
  std::fflush(file.stream());
  return file.failure();
}

TEST(OutputFileTest, EmptiesTheFileAndEndsItsDocument) {
  const testing::TempDir dir;
  const std::string path = dir.write_file("out.xml", "old content\n").string();
  auto file = OutputFile::open(path, never_waits);
  ASSERT_TRUE(file) << file.error();
  std::string head;
  (*file)->document().begin_graph(head);
  EXPECT_FALSE(written(**file, head));
  EXPECT_FALSE((*file)->close());
  EXPECT_EQ(dir.read_file("out.xml"), head + "</graphml>\n");
}

TEST(OutputFileTest, AFailedWriteIsTheFilesFailure) {
  // On Linux this device opens normally and refuses every write with ENOSPC, so the failure comes
  // from the write and not from the open.
  auto file = OutputFile::open("/dev/full", never_waits);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(written(**file, "x\n"), std::error_code(ENOSPC, std::generic_category()));
  EXPECT_EQ((*file)->close(), std::error_code(ENOSPC, std::generic_category()));
}

// The console does not end by SIGPIPE: the write fails with EPIPE.
TEST(OutputFileTest, AFifoWhoseReaderHasGoneFailsWithBrokenPipe) {
  const testing::TempDir dir;
  const std::string path = dir.make_fifo("fifo").string();
  // With O_NONBLOCK the read end opens at once although there is no writer yet; a blocking open
  // would hang here.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  auto file = OutputFile::open(path, never_waits);  // read already: no wait
  ASSERT_TRUE(file) << file.error();
  ::close(reader);
  EXPECT_EQ(written(**file, "x\n"), std::error_code(EPIPE, std::generic_category()));
}

// Ctrl+C that comes before the wait has begun still ends it.
TEST(OutputFileTest, InterruptEndsTheWaitForAFifosReader) {
  const testing::TempDir dir;
  const std::string path = dir.make_fifo("fifo").string();
  bool waited = false;
  auto file = OutputFile::open(
      path, [&waited](const std::function<void()>& work, const std::function<void()>& interrupt) {
        waited = true;
        // The order is the point: the FIFO has no reader, so if an early interrupt were forgotten,
        // work() would block for good.
        interrupt();
        work();
        return true;
      });
  EXPECT_TRUE(waited);
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), "interrupted while waiting for a reader");
}

TEST(OutputFileTest, ReportsWhyAFileCannotBeOpened) {
  const testing::TempDir dir;
  // The parent folder "no" is missing as well, so creating the file cannot succeed.
  auto missing = OutputFile::open((dir.path() / "no/such").string(), never_waits);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory");
  auto folder = OutputFile::open(dir.path().string(), never_waits);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Is a directory");
}

}  // namespace
}  // namespace zembrova::console
