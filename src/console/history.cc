#include "console/history.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/byte_count.h"
#include "text/output.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kFormatLine = "#V2";
constexpr std::string_view kFileName = "/.zembrova.history";

// The entry as a line of the file: a backslash written as two, a line feed as a backslash and
// "n".
void append_escaped(std::string& out, std::string_view entry) {
  for (char c : entry) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
}

// The size of the entry's line in the file, its line feed included.
std::size_t line_size(std::string_view entry) {
  std::size_t size = entry.size() + 1;
  for (char c : entry) size += c == '\\' || c == '\n' ? 1 : 0;
  return size;
}

// The inverse of append_escaped; a backslash before any other character stays as it is.
std::string unescape_line(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Pairs are consumed from left to right, so in \\n the first two characters give one backslash
    // and the "n" stays a letter. A lone backslash at the end of the line has no partner and is
    // copied.
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == 'n')) {
      out += line[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

// The views point into `content`, which must outlive them. A final line feed adds no empty line:
// "a\nb\n" and "a\nb" both give "a" and "b", and empty content gives no lines.
std::vector<std::string_view> split_lines(std::string_view content) {
  std::vector<std::string_view> lines;
  while (!content.empty()) {
    std::size_t end = content.find('\n');
    lines.push_back(content.substr(0, end));
    if (end == std::string_view::npos) break;
    content.remove_prefix(end + 1);
  }
  return lines;
}

tl::unexpected<ErrorCode> load_failure(const std::string& path, std::string_view reason) {
  return fail(ErrorKind::IoError,
              "the history file " + path + " is not loaded: " + std::string(reason));
}

// The whole content of the open file. A read error gives an empty text, as an unreadable file
// does; a NUL byte or more than `max_bytes` fail at once.
Result<std::string> read_text(int fd, const std::string& path, std::size_t max_bytes) {
  std::string content;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string();
    if (got == 0) return content;
    const std::string_view chunk(buffer, static_cast<std::size_t>(got));
    if (chunk.find('\0') != std::string_view::npos) {
      return load_failure(path, "it is not a text file");
    }
    if (content.size() + chunk.size() > max_bytes) {
      return load_failure(path, "it is larger than " + text::byte_count_text(max_bytes));
    }
    content += chunk;
  }
}

tl::unexpected<ErrorCode> save_failure(const std::string& path, int error_number) {
  return fail(ErrorKind::IoError,
              "cannot save the history file " + path + ": " + std::strerror(error_number));
}

Status write_all(int fd, std::string_view bytes) {
  if (text::write_all(fd, bytes)) return {};
  return fail(ErrorKind::IoError, std::strerror(errno));
}

// The current user's home directory from the user database, if it has one.
Result<std::string> user_database_home() {
  // sysconf gives -1 when the system names no size, hence the fallback. Either value is only a
  // first guess: the loop below doubles the buffer for as long as the entry does not fit, such as
  // from 16384 to 32768.
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int status;
  while ((status = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
    buffer.resize(buffer.size() * 2);
  }
  if (status != 0) {
    return fail(ErrorKind::IoError,
                std::string("cannot look up the home directory: ") + std::strerror(status));
  }
  // A user without an entry is not an error to getpwuid_r: it returns 0 and leaves `found` null.
  // The strings of `entry` lie in `buffer`, so the directory is returned as a copy.
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return fail(ErrorKind::IoError,
                "cannot find the home directory: HOME is not set and the current user has none");
  }
  return std::string(found->pw_dir);
}

}  // namespace

Status History::load() {
  entries_.clear();
  changed_ = false;
  // Without blocking: a FIFO in the file's place would otherwise hold the console up until
  // something writes to it.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  // Without the lock a save running in another console could be read half done. Should locking
  // be refused, the file is still read.
  while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
  }
  Result<std::string> text = read_text(fd, path_, max_file_bytes_);
  ::close(fd);  // releases the lock
  refused_ = !text.has_value();
  if (!text) return tl::unexpected(std::move(text.error()));

  std::vector<std::string_view> lines = split_lines(*text);
  bool escaped = !lines.empty() && lines.front() == kFormatLine;
  for (std::size_t i = escaped ? 1 : 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    add(escaped ? unescape_line(lines[i]) : std::string(lines[i]));
  }
  changed_ = false;
  return {};
}

// Only the newest entry is compared: "a", "a" keeps one, while "a", "b", "a" keeps all three. A
// repeat leaves changed_ alone and so causes no write; the 101st entry pushes out the first.
bool History::add(std::string_view entry) {
  if (!entries_.empty() && entries_.back() == entry) return false;
  entries_.emplace_back(entry);
  if (entries_.size() > kMaxEntries) entries_.pop_front();
  changed_ = true;
  return true;
}

Status History::save() {
  if (!changed_ || refused_) return {};
  // The newest entries that fit, newest first. Once one has found no room, the older ones are
  // left out too: the file keeps an unbroken run of the newest.
  std::size_t size = kFormatLine.size() + 1;
  std::vector<const std::string*> kept;
  bool full = false;
  for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
    const std::size_t line = line_size(*entry);
    const bool too_large = kFormatLine.size() + 1 + line > max_file_bytes_;
    if (!too_large && !full && size + line > max_file_bytes_) full = true;
    if (too_large || full) continue;
    size += line;
    kept.push_back(&*entry);
  }
  std::string content;
  content.reserve(size);
  content += kFormatLine;
  content += '\n';
  for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry) {
    append_escaped(content, **entry);
    content += '\n';
  }

  // Without blocking, for a FIFO in the file's place that nothing reads: that is a file that
  // cannot be written (ENXIO), not a reason to wait.
  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return save_failure(path_, errno);
  // Truncating only once the lock is held keeps another console's save from being cut short.
  // Devices such as /dev/null cannot be truncated, and need not be.
  Status written;
  struct stat info {};
  if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0 ||
      (S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)) {
    written = save_failure(path_, errno);
  } else if (Status status = write_all(fd, content); !status) {
    written = fail(ErrorKind::IoError,
                   "cannot save the history file " + path_ + ": " + status.error().carried());
  }
  // Closing the descriptor releases the lock.
  if (::close(fd) != 0 && written) written = save_failure(path_, errno);
  if (written) {
    changed_ = false;
    left_out_ = entries_.size() - kept.size();
  }
  return written;
}

std::optional<std::string> History::take_left_out_notice() {
  if (left_out_ == 0 || left_out_told_) return std::nullopt;
  left_out_told_ = true;
  return "the history file " + path_ + " holds at most " + text::byte_count_text(max_file_bytes_) +
         ": the entries that do not fit are left out of it (the oldest, and any larger than "
         "that)";
}

Result<std::string> history_file_path() {
  std::string home;
  const char* variable = std::getenv("HOME");
  if (variable != nullptr && variable[0] != '\0') {
    home = variable;
  } else {
    Result<std::string> found = user_database_home();
    if (!found) return tl::unexpected(found.error());
    home = std::move(*found);
  }
  if (!text::is_utf8(home)) {
    return fail(ErrorKind::IoError,
                "the home directory " + text::lossy_utf8(home) + " is not valid UTF-8 text");
  }
  return home + std::string(kFileName);
}

}  // namespace zembrova::console
