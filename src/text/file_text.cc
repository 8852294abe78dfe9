#include "text/file_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "text/unique_fd.h"

namespace zembrova::text {
namespace {

constexpr std::size_t kReadBytes = 1 << 16;

tl::unexpected<FileTextError> unreadable(std::string reason) {
  return tl::unexpected(FileTextError{FileTextError::Kind::kUnreadable, std::move(reason)});
}

tl::unexpected<FileTextError> too_large() {
  return tl::unexpected(FileTextError{FileTextError::Kind::kTooLarge, "file too large"});
}

// Gives `text` room for `needed` bytes (at most max_bytes). The capacity doubles, as a string's
// own growth would, until doubling would pass half the bound, and then becomes the whole bound.
// Growing copies the text while the old copy still exists: doubling up to the bound would
// briefly hold nearly twice the bound, while this way both copies together hold at most the
// bound.
void make_room(std::string& text, std::size_t needed, std::size_t max_bytes) {
  if (needed <= text.capacity()) return;
  const std::size_t doubled = std::max(needed, 2 * text.capacity());
  text.reserve(doubled > max_bytes / 2 ? max_bytes : doubled);
}

}  // namespace

tl::expected<std::string, FileTextError> read_file_text(const std::string& path,
                                                        std::size_t max_bytes, FileKinds kinds,
                                                        const FileTextCheck& check) {
  const bool regular_only = kinds == FileKinds::kRegular;
  // Opening a FIFO for reading waits for a writer unless it is opened without blocking.
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0)));
  if (file.get() < 0) return unreadable(std::strerror(errno));
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return unreadable(std::strerror(errno));
  const bool regular = S_ISREG(status.st_mode);
  if (regular_only && !regular) {
    return unreadable(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  // Clears O_NONBLOCK, the only status flag set, so that reads wait as reads of a file do.
  if (regular_only && ::fcntl(file.get(), F_SETFL, 0) != 0) return unreadable(std::strerror(errno));
  if (regular && static_cast<std::uintmax_t>(status.st_size) > max_bytes) return too_large();

  std::string text;
  if (regular) make_room(text, static_cast<std::size_t>(status.st_size), max_bytes);
  char chunk[kReadBytes];
  while (true) {
    // One byte past the bound may be read: it shows that the input goes on past it.
    const std::size_t want = std::min(sizeof chunk - 1, max_bytes - text.size()) + 1;
    const ssize_t got = ::read(file.get(), chunk, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return unreadable(std::strerror(errno));
    if (got == 0) return text;
    const auto size = static_cast<std::size_t>(got);
    if (size > max_bytes - text.size()) return too_large();
    make_room(text, text.size() + size, max_bytes);
    text.append(chunk, size);
    if (check) {
      if (std::optional<std::string> reason = check(text)) return unreadable(std::move(*reason));
    }
  }
}

std::optional<std::string> readable_by_others_warning(std::string_view what, std::string_view path,
                                                      unsigned mode) {
  std::string_view readers;
  if ((mode & S_IROTH) != 0) {
    readers = "others";
  } else if ((mode & S_IRGRP) != 0) {
    readers = "its group";
  } else {
    return std::nullopt;
  }
  char octal[8];
  std::snprintf(octal, sizeof octal, "%04o", mode);
  return "Attention: the " + std::string(what) + " " + std::string(path) + " is readable by " +
         std::string(readers) + " (mode " + octal + "); it should be readable by its owner only";
}

}  // namespace zembrova::text
