/*
 * Reads a whole file in chunks of up to 64 KiB, giving up once the text passes the limit.
 */
#include "client/file_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zembrova {

tl::expected<std::string, std::string> read_file_text(const std::string& path,
                                                      std::size_t max_bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return tl::unexpected(std::string(std::strerror(errno)));
  std::string text;
  char chunk[1 << 16];
  std::size_t got;
  // A file of exactly max_bytes is accepted; a longer one costs at most one extra chunk.
  while (text.size() <= max_bytes && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    text.append(chunk, got);
  }
  // Saved before fclose, which may change errno.
  const int error = std::ferror(file) ? errno : 0;
  std::fclose(file);
  if (error != 0) return tl::unexpected(std::string(std::strerror(error)));
  if (text.size() > max_bytes) return tl::unexpected(std::string("file too large"));
  return text;
}

}  // namespace zembrova
