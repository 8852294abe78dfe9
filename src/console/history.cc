#include "console/history.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kFormatLine = "#V2";
constexpr std::string_view kFileName = "/.zembrova.history";

std::string escape_entry(std::string_view entry) {
  std::string out;
  out.reserve(entry.size());
  for (char c : entry) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The inverse of escape_entry; a backslash before any other character stays as it is.
std::string unescape_line(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '\\' || line[i + 1] == 'n')) {
      out += line[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      out += line[i];
    }
  }
  return out;
}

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

tl::unexpected<ErrorCode> save_failure(const std::string& path, int error_number) {
  return fail(ErrorKind::IoError,
              "cannot save the history file " + path + ": " + std::strerror(error_number));
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(ErrorKind::IoError, std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// The current user's home directory from the user database, if it has one.
Result<std::string> user_database_home() {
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
  if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    return fail(ErrorKind::IoError,
                "cannot find the home directory: HOME is not set and the current user has none");
  }
  return std::string(found->pw_dir);
}

}  // namespace

void History::load() {
  std::ifstream file(path_, std::ios::binary);
  if (!file) return;
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return;
  std::string text = content.str();
  std::vector<std::string_view> lines = split_lines(text);
  bool escaped = !lines.empty() && lines.front() == kFormatLine;

  entries_.clear();
  for (std::size_t i = escaped ? 1 : 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    add(escaped ? unescape_line(lines[i]) : std::string(lines[i]));
  }
  changed_ = false;
}

bool History::add(std::string_view entry) {
  if (!entries_.empty() && entries_.back() == entry) return false;
  entries_.emplace_back(entry);
  if (entries_.size() > kMaxEntries) entries_.pop_front();
  changed_ = true;
  return true;
}

Status History::save() {
  if (!changed_) return {};
  std::string content(kFormatLine);
  content += '\n';
  for (const std::string& entry : entries_) {
    content += escape_entry(entry);
    content += '\n';
  }

  int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return save_failure(path_, errno);
  // Truncating only once the lock is held keeps another console's save from being cut short.
  Status written;
  if (::flock(fd, LOCK_EX) != 0 || ::ftruncate(fd, 0) != 0) {
    written = save_failure(path_, errno);
  } else if (Status status = write_all(fd, content); !status) {
    written = fail(ErrorKind::IoError,
                   "cannot save the history file " + path_ + ": " + status.error().carried());
  }
  // Closing the descriptor releases the lock.
  if (::close(fd) != 0 && written) written = save_failure(path_, errno);
  if (written) changed_ = false;
  return written;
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
