#include "console/edit_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>

#include "console/run_modes.h"
#include "text/child_status.h"
#include "text/output.h"
#include "text/unicode.h"
#include "text/unique_fd.h"

extern char** environ;

namespace zembrova::console {
namespace {

// Leaves the alternate screen of a terminal that understands the sequences of the xterm family.
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";

// $VISUAL, else $EDITOR, else vi; a variable set to nothing counts as not set.
std::string editor_command() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "vi";
}

// A new file in the temporary folder holding `text`, or why it cannot be made.
tl::expected<std::string, std::string> file_holding(std::string_view text) {
  std::error_code no_folder;
  std::filesystem::path folder = std::filesystem::temp_directory_path(no_folder);
  if (no_folder) folder = "/tmp";
  std::string path = (folder / "zembrova-edit-XXXXXX.zql").string();
  const text::UniqueFd file(::mkstemps(path.data(), 4));
  if (file.get() < 0 || !text::write_all(file.get(), text)) {
    const std::string reason = std::string("cannot make a file: ") + std::strerror(errno);
    if (file.get() >= 0) ::unlink(path.c_str());
    return tl::unexpected(reason);
  }
  return path;
}

// The modes of the terminal on standard input, set back as they were when this was made.
class KeptTerminalModes {
 public:
  KeptTerminalModes() {
    if (termios modes{}; ::tcgetattr(STDIN_FILENO, &modes) == 0) modes_ = modes;
  }
  ~KeptTerminalModes() {
    if (modes_) ::tcsetattr(STDIN_FILENO, TCSANOW, &*modes_);
  }
  KeptTerminalModes(const KeptTerminalModes&) = delete;
  KeptTerminalModes& operator=(const KeptTerminalModes&) = delete;

 private:
  std::optional<termios> modes_;  // nothing: standard input is no terminal
};

enum class EditorEnd {
  kSaved,   // exit status 0
  kFailed,  // not started, or another exit status
  kKilled,  // ended by a signal
};

// Runs the editor on `path` in the console's process group, so that it has the terminal in the
// foreground, and waits for it to end.
EditorEnd run_editor(const std::string& editor, const std::string& path) {
  const text::ChildStatusKept child_status;  // for the editor's status
  // What the console wrote comes before the editor's screen.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  const std::string script = editor + " \"$1\"";
  const char* argv[] = {"sh", "-c", script.c_str(), "sh", path.c_str(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) !=
      0) {
    return EditorEnd::kFailed;
  }
  int status = 0;
  pid_t waited = -1;
  while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid) return EditorEnd::kFailed;
  // The shell reports a command ended by signal N as its exit status 128 + N.
  if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) > 128)) {
    return EditorEnd::kKilled;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? EditorEnd::kSaved : EditorEnd::kFailed;
}

// An editor that was killed could not leave the alternate screen itself. Told only then: to a
// terminal in the normal screen the sequence would move the cursor to where it was last saved.
void leave_alternate_screen() {
  const char* term = std::getenv("TERM");
  if (!::isatty(STDOUT_FILENO) || term == nullptr || *term == '\0' ||
      std::string_view(term) == "dumb") {
    return;
  }
  (void)text::write_all(STDOUT_FILENO, kLeaveAlternateScreen);
}

}  // namespace

tl::expected<void, std::string> edit_last_entry(CommandContext& context) {
  const std::string editor = editor_command();
  const tl::expected<std::string, std::string> path =
      file_holding(context.last_entry().value_or(""));
  if (!path) return tl::unexpected(path.error());
  EditorEnd end = EditorEnd::kFailed;
  {
    const KeptTerminalModes modes;
    end = run_editor(editor, *path);
    if (end == EditorEnd::kKilled) leave_alternate_screen();
  }
  context.drop_interrupts();
  tl::expected<std::string, std::string> saved;
  if (end == EditorEnd::kSaved) saved = read_statement_file(*path);
  std::error_code not_removed;
  std::filesystem::remove(*path, not_removed);
  if (end != EditorEnd::kSaved) return tl::unexpected("the editor " + editor + " failed");
  if (!saved) return tl::unexpected("could not read file: " + saved.error());
  std::string& entry = *saved;
  const std::string_view trimmed = text::trim(entry);
  if (trimmed.empty()) return {};
  // Trimmed in place: the text may be as large as the bound.
  const auto start = static_cast<std::size_t>(trimmed.data() - entry.data());
  entry.erase(start + trimmed.size()).erase(0, start);
  context.run_entry(entry);
  return {};
}

}  // namespace zembrova::console
