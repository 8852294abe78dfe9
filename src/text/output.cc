#include "text/output.h"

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

}  // namespace zembrova::text
