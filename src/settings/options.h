#pragma once
// ClientArgs: the command-line options, their parsing with the help screen and error texts, and
// the start-up step that resolves them with the other sources into the stored ClientConfig.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace zembrova {

// A start-up step that ends the run early: the text to print (ending with a line break), the
// stream it goes to, and the process exit status.
struct StartupEnding {
  enum class Stream { kStdout, kStderr };

  std::string text;
  Stream stream = Stream::kStdout;
  int status = 0;

  friend bool operator==(const StartupEnding&, const StartupEnding&) = default;
};

// Writes the ending's text to its stream, flushes it, and returns its exit status.
int emit(const StartupEnding& ending);

// What the start-up step needs of the terminal: to show a warning line, and to ask for a password
// (the typed text, or why it could not be asked for).
class StartupTerminal {
 public:
  virtual ~StartupTerminal() = default;
  virtual void warn(std::string_view line) = 0;
  virtual tl::expected<std::string, std::string> ask_password(std::string_view user) = 0;
};

struct ClientArgs {
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> endpoint;  // host:port, without scheme
  std::optional<std::int64_t> batch_size;
  std::optional<std::uint32_t> connect_timeout;  // seconds
  std::optional<std::string> config_path;
  std::optional<std::uint32_t> graph_id;
  std::optional<std::string> graph_name;
  std::optional<std::string> query_input;  // statements to run instead of the interactive loop
  std::optional<std::string> file;         // file of statements to run instead of the loop
  bool version = false;

  // Parses the process arguments; args[0] is the program path, whose last component is the
  // program name in the usage line. Accepts "--name value", "--name=value", "-x value", "-xvalue"
  // and "-x=value"; an argument starting with "-" is never taken as a separate value. Each option
  // at most once. Returns the options, or the ending for "-h"/"--help" (help screen, stdout,
  // status 0) and for any invalid command line (error text with the usage hint, stderr,
  // status 2). Arguments are handled in order; the first help request or error decides.
  static tl::expected<ClientArgs, StartupEnding> parse(std::span<const std::string_view> args);

  // The help screen for a program named `program`.
  static std::string help(std::string_view program);

  // Gathers the settings' sources and resolves them (settings/resolve.h), showing the gathering's
  // warnings on `terminal`, and asks it for the password when the prompt is on and no source
  // gives one (a failure to ask ends the run: its reason, stderr, status 1). Stores the resulting
  // configuration as the process-wide instance, or returns the ending, which the caller prints
  // (emit) and ends the run with.
  tl::expected<void, StartupEnding> use_arg_init_config(StartupTerminal& terminal) const;

  friend bool operator==(const ClientArgs&, const ClientArgs&) = default;
};

}  // namespace zembrova
