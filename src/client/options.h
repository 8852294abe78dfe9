#pragma once
// ClientArgs: the command-line options, their parsing with the help screen and error texts, and
// the start-up rule that merges them with the configuration file into the stored ClientConfig.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "client/config.h"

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

  // Decides the configuration of the run without printing: a user without a password or a
  // password without a user ends with "Validation error: ..." (stderr, status 1); then
  // ClientConfig::init_config(config_path) is read, falling back to the built-in defaults only
  // when user, password and endpoint are all given here, else ending with the configuration
  // message (stdout, status 0; stderr in the data-only output formats); finally the given
  // options override the configuration, and the environment its output settings. An invalid
  // output format or interactive extras switch, from the environment or the file, ends with its
  // message (stderr, status 1).
  //
  // `environment_password` (the value of ZEMBROVA_PASSWORD, nullopt when unset) stands for an
  // absent password option: it satisfies the user's need of a password, counts among user,
  // password and endpoint all given, and overrides the file's password or, in a file without
  // one, stands for it. A password option wins over it. The password-without-user check looks at
  // the option alone, so that a password kept in the environment does not stop a run whose user
  // comes from the file.
  //
  // The file's TLS keys apply even when the rest of the file is unusable and the built-in
  // defaults are taken; a TLS key that cannot be used ends with "Configuration error: " and
  // the file's reason (stderr, status 1) before anything else of the file counts.
  tl::expected<ClientConfig, StartupEnding> build_config(
      const std::optional<std::string>& environment_password) const;
  // build_config with the ZEMBROVA_PASSWORD of this process.
  tl::expected<ClientConfig, StartupEnding> build_config() const;

  // Runs build_config: stores the resulting configuration as the process-wide instance, or
  // returns the ending, which the caller prints (emit) and ends the run with.
  tl::expected<void, StartupEnding> use_arg_init_config() const;

  // Overrides every member of `config` whose option was given; absent options change nothing.
  // config_path, query_input, file and version are not configuration members.
  void update_default_config(ClientConfig& config) const;

  friend bool operator==(const ClientArgs&, const ClientArgs&) = default;
};

}  // namespace zembrova
