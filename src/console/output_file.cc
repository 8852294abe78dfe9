#include "console/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/sigpipe_held.h"
#include "text/unique_fd.h"

namespace zembrova::console {
namespace {

constexpr int kOpenFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
constexpr std::string_view kInterrupted = "interrupted while waiting for a reader";

bool is_fifo(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// Opens the FIFO at `path` for writing once something reads it: the open waits for that, and
// Ctrl+C ends the wait by opening the FIFO for reading itself. Returns the descriptor, or -1
// with errno set (EINTR after Ctrl+C).
int open_when_read(const std::string& path, const OutputFile::Interruptible& interruptible) {
  int opened = -1;
  int error = 0;
  int stand_in_reader = -1;
  const bool interrupted = interruptible(
      [&] {
        do {
          opened = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        } while (opened < 0 && errno == EINTR);
        error = errno;
      },
      [&] { stand_in_reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
  // Only now: had the stand-in reader gone earlier, the open might have been left waiting.
  if (stand_in_reader >= 0) ::close(stand_in_reader);
  if (interrupted) {
    if (opened >= 0) ::close(opened);
    errno = EINTR;
    return -1;
  }
  errno = error;
  return opened;
}

}  // namespace

tl::expected<std::unique_ptr<OutputFile>, std::string> OutputFile::open(
    const std::string& path, const Interruptible& interruptible) {
  // Without blocking: opening a FIFO for writing would otherwise wait for a reader, deaf to
  // Ctrl+C. A FIFO that nothing reads refuses such an open (ENXIO).
  int opened = ::open(path.c_str(), kOpenFlags | O_NONBLOCK, 0666);
  if (opened < 0 && errno == ENXIO && is_fifo(path)) {
    opened = open_when_read(path, interruptible);
    if (opened < 0 && errno == EINTR) return tl::unexpected(std::string(kInterrupted));
  }
  if (opened < 0) return tl::unexpected(std::string(std::strerror(errno)));
  text::UniqueFd fd(opened);
  // Writes wait, as writes to a file do, for a reader that reads slowly.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  struct stat status {};
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0 ||
      ::fstat(fd.get(), &status) != 0) {
    return tl::unexpected(std::string(std::strerror(errno)));
  }
  std::unique_ptr<OutputFile> file(new OutputFile(path, fd.get(), status.st_dev, status.st_ino));
  const cookie_io_functions_t functions{nullptr, &OutputFile::write_file, nullptr, nullptr};
  file->stream_ = ::fopencookie(file.get(), "w", functions);
  if (file->stream_ == nullptr) return tl::unexpected(std::string(std::strerror(errno)));
  (void)fd.release();  // closed by close()
  return file;
}

OutputFile::~OutputFile() { (void)close(); }

std::error_code OutputFile::close() {
  if (stream_ == nullptr) return failure_;
  (void)document_.finish(stream_);
  (void)std::fclose(stream_);  // a failed flush is the write function's failure
  stream_ = nullptr;
  if (::close(fd_) != 0 && !failure_) failure_ = {errno, std::generic_category()};
  return failure_;
}

ssize_t OutputFile::write_file(void* cookie, const char* data, std::size_t size) {
  auto& file = *static_cast<OutputFile*>(cookie);
  const text::SigpipeHeld held;
  // The stream takes a short write for a failure: the whole buffer is written here.
  for (std::size_t written = 0; written < size;) {
    const ssize_t wrote = ::write(file.fd_, data + written, size - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) {
      if (!file.failure_) file.failure_ = {errno, std::generic_category()};
      return -1;
    }
    written += static_cast<std::size_t>(wrote);
  }
  return static_cast<ssize_t>(size);
}

}  // namespace zembrova::console
