#pragma once
// Reading a file whole within a bound on its size, with the reason when it cannot be read.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace zembrova::text {

// The files a reader takes.
enum class FileKinds {
  // Regular files only. Anything else is refused without waiting for it: the file is opened
  // without blocking, so that a FIFO without a writer cannot hold the reader up, and refused as
  // "not a regular file" (a directory as "Is a directory").
  kRegular,
  // Anything that can be read: opening a FIFO waits for its writer, and a device (/dev/zero) or
  // a pipe is read until it ends or passes the bound.
  kAny,
};

struct FileTextError {
  enum class Kind {
    kUnreadable,  // the reason is the system's ("No such file or directory", ...), "not a
                  // regular file", or the check's
    kTooLarge,    // past the bound; the reason is "file too large"
  };
  Kind kind;
  std::string reason;

  friend bool operator==(const FileTextError&, const FileTextError&) = default;
};

// Looks at the text read so far after every read that brought more; a reason stops the read
// with that reason.
using FileTextCheck = std::function<std::optional<std::string>(std::string_view text)>;

// The whole content of the file at `path`, of at most `max_bytes` bytes, or why it cannot be
// had. A regular file larger than the bound is refused by its size, unread; any other input as
// soon as it passes the bound, so that an endless one ends there. Reading holds no more than
// the bound (and one read): the text never grows past it, and when its buffer grows, the old and
// the new copy together stay within it, since the capacity goes from at most half the bound to
// the whole bound in one step.
tl::expected<std::string, FileTextError> read_file_text(const std::string& path,
                                                        std::size_t max_bytes, FileKinds kinds,
                                                        const FileTextCheck& check = {});

// The warning for a file holding a secret whose permission bits (st_mode & 07777) let its group
// or others read it, or nothing for a file only its owner may read.
//   readable_by_others_warning("key file", "/k.pem", 0644) ==
//       "Attention: the key file /k.pem is readable by others (mode 0644); it should be readable "
//       "by its owner only"
// and "... is readable by its group (mode 0640); ..." for 0640.
std::optional<std::string> readable_by_others_warning(std::string_view what, std::string_view path,
                                                      unsigned mode);

}  // namespace zembrova::text
