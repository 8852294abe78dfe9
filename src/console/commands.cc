#include "console/commands.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "console/run_modes.h"
#include "text/switch_word.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

// One line on standard error for a command that cannot be done.
void complain(std::string_view command, std::string_view what) {
  std::cerr << command << ": " << what << std::endl;
}

struct Call {
  std::string_view name;      // with its backslash
  std::string_view argument;  // the rest of the line, trimmed
  CommandContext& context;
  std::ostream& out;
};

void show_vertical(const Call& call) {
  const Display& display = call.context.display();
  const std::string_view state = display.format == format::Format::kVertical ? "on"
                                 : display.auto_vertical                     ? "auto"
                                                                             : "off";
  call.out << "vertical records are " << state << std::endl;
}

void vertical(const Call& call) {
  Display& display = call.context.display();
  if (call.argument.empty()) {
    // Without an argument \x switches between vertical records and the table.
    const bool on = display.format != format::Format::kVertical;
    display.format = on ? format::Format::kVertical : format::Format::kTable;
    display.auto_vertical = false;
  } else if (text::equal_ignoring_ascii_case(call.argument, "auto")) {
    display.format = format::Format::kTable;
    display.auto_vertical = true;
  } else if (const std::optional<bool> on = text::switch_word(call.argument)) {
    display.format = *on ? format::Format::kVertical : format::Format::kTable;
    display.auto_vertical = false;
  } else {
    return complain(call.name, "expects on, off or auto, not " + text::debug_quote(call.argument));
  }
  show_vertical(call);
}

void format(const Call& call) {
  Display& display = call.context.display();
  if (!call.argument.empty()) {
    const std::optional<format::Format> chosen = format::format_named(call.argument);
    if (!chosen) {
      return complain(call.name, "unknown format " + text::debug_quote(call.argument) +
                                     " (accepted values: " + std::string(format::kFormatNames) +
                                     ")");
    }
    display.format = *chosen;
    display.auto_vertical = false;
  }
  call.out << "output format is " << format::format_name(display.format) << std::endl;
}

void pager(const Call& call) {
  Display& display = call.context.display();
  if (!call.argument.empty()) {
    display.pager = text::equal_ignoring_ascii_case(call.argument, "off")
                        ? std::string()
                        : std::string(call.argument);
  }
  if (display.pager.empty()) {
    call.out << "pager is off" << std::endl;
  } else {
    call.out << "pager is " << display.pager << std::endl;
  }
}

void output_file(const Call& call) {
  Display& display = call.context.display();
  std::FILE* opened = nullptr;
  if (!call.argument.empty()) {
    opened = std::fopen(std::string(call.argument).c_str(), "w");
    if (opened == nullptr) {
      return complain(call.name,
                      "cannot open " + std::string(call.argument) + ": " + std::strerror(errno));
    }
  }
  if (display.file != nullptr) std::fclose(display.file);
  display.file = opened;
  display.file_path = std::string(call.argument);
  if (opened != nullptr) {
    call.out << "results go to " << display.file_path << std::endl;
  } else {
    call.out << "results go to standard output" << std::endl;
  }
}

void include(const Call& call) {
  if (call.argument.empty()) return complain(call.name, "expects a file name");
  const tl::expected<std::string, std::string> text =
      read_statement_file(std::string(call.argument));
  if (!text) return complain(call.name, "could not read file: " + text.error());
  for (std::string_view statement : file_statements(*text)) {
    if (!call.context.run_file_statement(statement)) return;
  }
}

// Runs the editor on `path` through the shell, so that an editor setting with options works;
// whether it ended with status 0.
bool run_editor(const std::string& editor, const std::string& path) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", (editor + " \"$1\"").c_str(), "sh", path.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void edit(const Call& call) {
  const std::optional<std::string> last = call.context.last_entry();
  const char* visual = std::getenv("VISUAL");
  const char* editor = visual != nullptr && *visual != '\0' ? visual : std::getenv("EDITOR");
  const std::string command = editor != nullptr && *editor != '\0' ? editor : "vi";
  std::error_code no_folder;
  std::filesystem::path folder = std::filesystem::temp_directory_path(no_folder);
  if (no_folder) folder = "/tmp";
  std::string path = (folder / "zembrova-edit-XXXXXX.zql").string();
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) return complain(call.name, std::string("cannot make a file: ") + strerror(errno));
  if (last) (void)!write(fd, last->data(), last->size());
  ::close(fd);
  const bool edited = run_editor(command, path);
  std::ifstream file(path);
  std::stringstream saved;
  saved << file.rdbuf();
  std::filesystem::remove(path);
  if (!edited) return complain(call.name, "the editor " + command + " failed");
  const std::string entry(text::trim(saved.str()));
  if (!entry.empty()) call.context.run_entry(entry);
}

void connection_info(const Call& call) { call.out << call.context.connection_info(); }

void help(const Call& call);

struct Command {
  std::string_view name;
  std::string_view usage;
  std::string_view help;
  std::function<void(const Call&)> run;  // nullptr: \q
};

const std::array<Command, 9>& commands() {
  static const std::array<Command, 9> table = {{
      {"\\?", "\\?", "list the console commands", help},
      {"\\q", "\\q", "quit", nullptr},
      {"\\x", "\\x [on|off|auto]", "vertical records on, off, or for results wider than the screen",
       vertical},
      {"\\format", "\\format [NAME]", "show or set the output format", format},
      {"\\pager", "\\pager [COMMAND|off]", "show or set the pager", pager},
      {"\\o", "\\o [FILE]", "send results to FILE, or back to standard output", output_file},
      {"\\i", "\\i FILE", "run the statements of FILE", include},
      {"\\e", "\\e", "edit the last statement, then run it", edit},
      {"\\conninfo", "\\conninfo", "show the connection", connection_info},
  }};
  return table;
}

void help(const Call& call) {
  std::size_t width = 0;
  for (const Command& command : commands()) width = std::max(width, command.usage.size());
  for (const Command& command : commands()) {
    std::string usage(command.usage);
    usage.resize(width + 2, ' ');
    call.out << usage << command.help << "\n";
  }
  call.out << std::flush;
}

}  // namespace

bool run_command(std::string_view line, CommandContext& context, std::ostream& out) {
  const std::size_t end = line.find_first_of(" \t");
  const std::string_view name = line.substr(0, end);
  const std::string_view argument =
      end == std::string_view::npos ? std::string_view() : text::trim(line.substr(end));
  for (const Command& command : commands()) {
    if (command.name != name) continue;
    if (command.run == nullptr) return true;
    command.run(Call{name, argument, context, out});
    return false;
  }
  complain(name, "unknown command (\\? lists the commands)");
  return false;
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const Command& command : commands()) names.push_back(command.name);
  return names;
}

std::vector<std::string_view> command_argument_words(std::string_view command) {
  if (command == "\\x") return {"on", "off", "auto"};
  if (command == "\\format") {
    const std::span<const std::string_view> names = format::format_names();
    return {names.begin(), names.end()};
  }
  if (command == "\\pager") return {"off"};
  return {};
}

bool command_takes_file(std::string_view command) { return command == "\\i" || command == "\\o"; }

}  // namespace zembrova::console
