#include "text/output.h"

#include <unistd.h>

#include <cerrno>

namespace zembrova::text {
namespace {

// The error the last call left in errno; an input/output error when it left none, so that a
// failure is never reported as success.
std::error_code last_error() { return {errno == 0 ? EIO : errno, std::generic_category()}; }

}  // namespace

std::error_code write_to(std::FILE* stream, std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size()) return last_error();
  return {};
}

std::error_code flush(std::FILE* stream) {
  errno = 0;
  if (std::fflush(stream) != 0) return last_error();
  return {};
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace zembrova::text
