#pragma once
// History: the console's statement history and its file. The file starts with a "#V2" line and
// holds one entry per line, oldest first; inside an entry a backslash is written as two
// backslashes and a line feed as a backslash and "n".

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "error/error_code.h"

namespace zembrova::console {

class History {
 public:
  static constexpr std::size_t kMaxEntries = 100;
  // A history file larger than this is not one the console wrote (it keeps at most kMaxEntries
  // entries); the bound keeps a file linked to an endless device from filling the memory.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

  // A history kept in the file at `path`; starts empty. A file larger than `max_file_bytes` is
  // neither loaded nor saved.
  explicit History(std::string path, std::size_t max_file_bytes = kMaxFileBytes)
      : path_(std::move(path)), max_file_bytes_(max_file_bytes) {}

  // Replaces the entries with those of the file, keeping the newest kMaxEntries. Empty lines are
  // skipped; a file whose first line is not "#V2" is read as plain lines, one entry each,
  // without unescaping. The file is read under a shared lock, so a save by another console is
  // never seen half done. A missing or unreadable file leaves the history empty. Fails with
  // IoError naming the path, and leaves the history empty, when the file holds a NUL byte (it is
  // not text; found as soon as it is read) or is larger than max_file_bytes. Such a file is not
  // one the console wrote, so it is kept as it is: save writes nothing until a load succeeds.
  Status load();
  // Appends the entry unless it equals the newest one, dropping the oldest beyond kMaxEntries.
  // Returns whether it was appended.
  bool add(std::string_view entry);
  // Rewrites the file with the entries under an exclusive lock; a new file gets mode 0600. A path
  // that is a symbolic link is written through to its target; a target that is not a regular
  // file (such as /dev/null) is written without truncating it. So that the next load takes the
  // file, it holds at most max_file_bytes: an entry that alone would make it larger is left out
  // (a cut statement would be a wrong one), and so are the oldest entries that no longer fit;
  // the history in memory keeps them all. Writes nothing when no entry was appended since the
  // last load or save, or when the last load refused the file. Fails with IoError naming the path
  // and the system's reason.
  Status save();
  // The first time a save has left entries out of the file: a line that says so (without the
  // "Attention: " in front), so that the session tells it once. Nothing otherwise.
  std::optional<std::string> take_left_out_notice();

  const std::deque<std::string>& entries() const { return entries_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::size_t max_file_bytes_;
  std::deque<std::string> entries_;
  bool changed_ = false;
  bool refused_ = false;      // the last load refused the file
  std::size_t left_out_ = 0;  // entries the last save left out of the file
  bool left_out_told_ = false;
};

// The history file of the current user: the home directory followed by "/.zembrova.history".
// The home directory is $HOME when set and not empty, else the user database entry of the
// current user. Fails with IoError when there is none or when it is not valid UTF-8.
Result<std::string> history_file_path();

}  // namespace zembrova::console
