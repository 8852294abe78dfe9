/*
 * Turns a command line into ClientArgs and then, together with the config file and the
 * environment, into the ClientConfig that the client runs with. One table of options drives both
 * the parser and the help screen: an entry points at the ClientArgs member that receives the
 * value, and that member's type selects the conversion. The parser walks the arguments once,
 * remembering an option that still waits for its value, and stops at the first error or help
 * request. Whatever stops the start-up is returned as a StartupEnding (text, stream, exit status)
 * and written only by emit. Building the config is a second stage, where the order of the layers
 * decides which source wins.
 */
#include "client/options.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <variant>

namespace zembrova {
namespace {

// Where an option's value goes; the member's type also decides how the value is read.
struct HelpRequest {};
using OptionTarget =
    std::variant<std::optional<std::string> ClientArgs::*,
                 std::optional<std::int64_t> ClientArgs::*,
                 std::optional<std::uint32_t> ClientArgs::*, bool ClientArgs::*, HelpRequest>;

// One row of the option table. value_name is both the placeholder shown in "<...>" and the mark of
// an option that takes a value, so an entry whose target needs a value must not leave it empty:
// the parser would treat it as a flag.
struct OptionEntry {
  char short_name;  // '\0' when the option has no short form
  std::string_view long_name;
  std::string_view value_name;  // empty for options that take no value
  std::string_view help;
  OptionTarget target;

  bool takes_value() const { return !value_name.empty(); }
};

// Every option, in the order of the help screen. The parser and the help screen both read it.
constexpr std::array kOptions = {
    OptionEntry{'u', "user", "USER", "Login User Name", &ClientArgs::user},
    OptionEntry{'p', "password", "PASSWORD", "Login User Password", &ClientArgs::password},
    OptionEntry{'e', "endpoint", "ENDPOINT",
                "The IP address and port of the service node that needs to be logged in",
                &ClientArgs::endpoint},
    OptionEntry{'\0', "batch-size", "BATCH_SIZE",
                "The maximum number of rows that the client reads data from the server at a time",
                &ClientArgs::batch_size},
    OptionEntry{'\0', "connect-timeout", "CONNECT_TIMEOUT", "in seconds",
                &ClientArgs::connect_timeout},
    OptionEntry{'\0', "config-path", "CONFIG_PATH", "The specified configuration file path",
                &ClientArgs::config_path},
    OptionEntry{'\0', "graph-id", "GRAPH_ID", "Specify a graph_id, Mainly used for TCK testing",
                &ClientArgs::graph_id},
    OptionEntry{'\0', "graph-name", "GRAPH_NAME",
                "Specify a graph_name, Mainly used for TCK testing", &ClientArgs::graph_name},
    OptionEntry{'q', "query-input", "QUERY_INPUT",
                "query text. Client specific, only effective on the client",
                &ClientArgs::query_input},
    OptionEntry{'f', "file", "FILE",
                "query text file. Client specific, only effective on the client",
                &ClientArgs::file},
    OptionEntry{'v', "version", "", "", &ClientArgs::version},
    OptionEntry{'h', "help", "", "Print help", HelpRequest{}},
};

constexpr std::string_view kDefaultProgramName = "zembrova_client";
// The password of a run whose command line gives none: unlike an option, the environment of a
// process is readable only by its owner.
constexpr const char* kPasswordVariable = "ZEMBROVA_PASSWORD";
// Shown with exit status 0 when no config could be read from a file and the command line and
// environment do not supply user, password and endpoint between them.
constexpr std::string_view kConfigMessage =
    "Please config parameters in config/client_config.toml, or type -h for command line options";

// "--user <USER>", or "--version" for an option without a value: how errors name an option.
std::string display_name(const OptionEntry& option) {
  std::string name = "--" + std::string(option.long_name);
  if (option.takes_value()) name += " <" + std::string(option.value_name) + ">";
  return name;
}

// The help screen's left column: "-u, --user <USER>", or four blanks for no short form.
std::string help_entry(const OptionEntry& option) {
  // Both forms are four characters wide, so the long names line up below each other.
  std::string entry =
      option.short_name != '\0' ? std::string{'-', option.short_name, ',', ' '} : "    ";
  return entry + display_name(option);
}

std::string usage_line(std::string_view program) {
  return "Usage: " + std::string(program) + " [OPTIONS]";
}

// Matches the whole name only; abbreviations are not accepted. The result points into kOptions,
// which Parser::take relies on to work out the option's index.
const OptionEntry* find_long(std::string_view name) {
  for (const OptionEntry& option : kOptions) {
    if (option.long_name == name) return &option;
  }
  return nullptr;
}

const OptionEntry* find_short(char name) {
  for (const OptionEntry& option : kOptions) {
    // Entries without a short form hold '\0', so without the first test a NUL character in a
    // cluster would match the first of them.
    if (option.short_name != '\0' && option.short_name == name) return &option;
  }
  return nullptr;
}

// The UTF-8 character starting at `text[0]`, so that an unknown short option is named whole.
std::string_view first_character(std::string_view text) {
  // The high bits of the lead byte give the length: 0xC3 & 0xE0 is 0xC0, so two bytes. ASCII and
  // stray continuation bytes count as one, and substr cuts the length down when the text ends
  // early. The text must not be empty.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  if ((lead & 0xE0) == 0xC0) length = 2;
  if ((lead & 0xF0) == 0xE0) length = 3;
  if ((lead & 0xF8) == 0xF0) length = 4;
  return text.substr(0, length);
}

// Reads a decimal integer with an optional sign, as strictly as a number type would: no blanks,
// at least one digit. Overflow is reported as soon as the digits read so far exceed the range.
tl::expected<std::int64_t, std::string_view> parse_int64(std::string_view text) {
  constexpr std::string_view kInvalid = "invalid digit found in string";
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  // A lone "-" or "+" ends up here as well, since its sign has just been removed.
  if (text.empty()) return tl::unexpected(kInvalid);
  // Accumulate towards the sign's side, so that the lowest value fits too.
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return tl::unexpected(kInvalid);
    const int digit = c - '0';
    if (negative) {
      // Tests before multiplying, because signed overflow is undefined. With value
      // -922337203685477580, digit 8 gives the limit (min + 8) / 10 = -922337203685477580 and
      // passes, yielding exactly the minimum; digit 9 gives -922337203685477579 after truncation
      // towards zero, so the value lies below it and is refused.
      if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) {
        return tl::unexpected(std::string_view("number too small to fit in target type"));
      }
      value = value * 10 - digit;
    } else {
      // The mirror image of the test above: after 922337203685477580 a final 7 still fits, while
      // an 8 lowers the limit to 922337203685477579 and is refused.
      if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
        return tl::unexpected(std::string_view("number too large to fit in target type"));
      }
      value = value * 10 + digit;
    }
  }
  return value;
}

// Reads one command line into ClientArgs; each step returns the ending that stops the parse.
class Parser {
 public:
  // Keeps only a view of the program name, whose text must outlive the parser. A parser serves one
  // run, since run moves the parsed arguments out.
  explicit Parser(std::string_view program) : program_(program) {}

  tl::expected<ClientArgs, StartupEnding> run(std::span<const std::string_view> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
      std::optional<StartupEnding> ending = step(args[i], args.subspan(i + 1));
      if (ending) return tl::unexpected(std::move(*ending));
    }
    // The command line ended right after an option that needs a value, as in "-u" alone.
    if (pending_ != nullptr) return tl::unexpected(missing_value(*pending_));
    return std::move(parsed_);
  }

 private:
  // An argument that may be an option's value when it stands alone: anything not read as an
  // option, which includes "-" and the empty text.
  static bool reads_as_value(std::string_view arg) { return arg == "-" || !arg.starts_with('-'); }

  // Handles one argument; `rest` is looked at only for "--". A waiting option gets the first claim
  // on the argument, but one starting with "-" is not taken as its value: "--batch-size -5" fails
  // with unexpected argument '-5', while "--batch-size=-5" is read as a number.
  std::optional<StartupEnding> step(std::string_view arg, std::span<const std::string_view> rest) {
    if (pending_ != nullptr && reads_as_value(arg)) {
      // Cleared before the value is applied, so that the next argument is not taken for a second
      // value.
      const OptionEntry& option = *std::exchange(pending_, nullptr);
      return take(option, arg);
    }
    if (arg == "--") {
      if (pending_ != nullptr) return missing_value(*pending_);
      // Everything after "--" would be a positional argument, and there are none.
      if (!rest.empty()) return unexpected_argument(rest.front());
      return std::nullopt;
    }
    if (arg.starts_with("--")) return step_long(arg.substr(2));
    if (arg.starts_with('-') && arg.size() > 1) return step_shorts(arg.substr(1));
    // A lone "-" and an empty argument arrive here when no option is waiting for a value.
    return unexpected_argument(arg);
  }

  // "--name" or "--name=value".
  std::optional<StartupEnding> step_long(std::string_view body) {
    const std::size_t equals = body.find('=');
    // Without "=", find returns npos and substr yields the whole body.
    const std::string_view name = body.substr(0, equals);
    const OptionEntry* option = find_long(name);
    // An unknown name is reported ahead of a missing value: after a waiting "--user", "--nope" is
    // the error named, whereas a known option there yields the missing value of "--user".
    if (option == nullptr) return unexpected_argument("--" + std::string(name));
    if (pending_ != nullptr) return missing_value(*pending_);
    // "--user=" supplies an empty value rather than waiting for the next argument. A flag written
    // with "=" goes this way too, so that take can refuse the value.
    if (equals != std::string_view::npos) return take(*option, body.substr(equals + 1));
    if (option->takes_value()) {
      pending_ = option;
      return std::nullopt;
    }
    return take(*option, std::nullopt);
  }

  // A cluster of short options: "-v", "-vq text", "-uvalue", "-u=value".
  std::optional<StartupEnding> step_shorts(std::string_view cluster) {
    for (std::size_t pos = 0; pos < cluster.size(); ++pos) {
      const OptionEntry* option = find_short(cluster[pos]);
      if (option == nullptr) {
        return unexpected_argument("-" + std::string(first_character(cluster.substr(pos))));
      }
      if (pending_ != nullptr) return missing_value(*pending_);
      std::string_view attached = cluster.substr(pos + 1);
      // Once an option takes a value, the rest of the cluster belongs to it: "-uvq" sets the user
      // to "vq". A flag followed by "=" also comes here and is refused in take.
      if (option->takes_value() || attached.starts_with('=')) {
        if (attached.empty()) {
          pending_ = option;
          return std::nullopt;
        }
        // Drops a single "=", so "-u=" gives an empty value and "-u==x" gives "=x".
        if (attached.starts_with('=')) attached.remove_prefix(1);
        return take(*option, attached);
      }
      if (std::optional<StartupEnding> ending = take(*option, std::nullopt)) return ending;
    }
    return std::nullopt;
  }

  // Applies one occurrence of an option with its value, if any (an option that takes a value
  // always has one here).
  std::optional<StartupEnding> take(const OptionEntry& option,
                                    std::optional<std::string_view> value) {
    if (!option.takes_value() && value) {
      return error("unexpected value '" + std::string(*value) + "' for '" + display_name(option) +
                       "' found; no more were expected",
                   false);
    }
    // The index is the entry's distance from the start of the table, so `option` must be a
    // reference into kOptions itself, not a copy.
    bool& seen = seen_[&option - kOptions.data()];
    // A repeat is refused even with the same value, and flags are no exception: "-vv" is an error.
    if (seen) {
      return error("the argument '" + display_name(option) + "' cannot be used multiple times",
                   false);
    }
    seen = true;
    // Overload resolution on the member pointer's type picks the store function. A new kind of
    // target in OptionTarget needs an overload of its own, or this does not compile.
    return std::visit([&](auto target) { return store(option, target, value.value_or("")); },
                      option.target);
  }

  std::optional<StartupEnding> store(const OptionEntry&,
                                     std::optional<std::string> ClientArgs::*target,
                                     std::string_view value) {
    parsed_.*target = std::string(value);
    return std::nullopt;
  }

  std::optional<StartupEnding> store(const OptionEntry& option,
                                     std::optional<std::int64_t> ClientArgs::*target,
                                     std::string_view value) {
    tl::expected<std::int64_t, std::string_view> number = parse_int64(value);
    if (!number) return invalid_value(option, value, number.error());
    parsed_.*target = *number;
    return std::nullopt;
  }

  std::optional<StartupEnding> store(const OptionEntry& option,
                                     std::optional<std::uint32_t> ClientArgs::*target,
                                     std::string_view value) {
    tl::expected<std::int64_t, std::string_view> number = parse_int64(value);
    if (!number) return invalid_value(option, value, number.error());
    // Reading through 64 bits first lets -1 and 4294967296 get the range message; only numbers
    // beyond 64 bits get the overflow text of parse_int64.
    if (*number < 0 || *number > std::numeric_limits<std::uint32_t>::max()) {
      return invalid_value(option, value, std::to_string(*number) + " is not in 0..=4294967295");
    }
    parsed_.*target = static_cast<std::uint32_t>(*number);
    return std::nullopt;
  }

  std::optional<StartupEnding> store(const OptionEntry&, bool ClientArgs::*target,
                                     std::string_view) {
    parsed_.*target = true;
    return std::nullopt;
  }

  std::optional<StartupEnding> store(const OptionEntry&, HelpRequest, std::string_view) {
    // Returned as an ending, so the parse stops here: "-h --nope" prints the help, while "--nope
    // -h" reports the unknown option.
    return StartupEnding{ClientArgs::help(program_), StartupEnding::Stream::kStdout, 0};
  }

  StartupEnding invalid_value(const OptionEntry& option, std::string_view value,
                              std::string_view reason) const {
    return error("invalid value '" + std::string(value) + "' for '" + display_name(option) +
                     "': " + std::string(reason),
                 false);
  }

  StartupEnding missing_value(const OptionEntry& option) const {
    return error("a value is required for '" + display_name(option) + "' but none was supplied",
                 false);
  }

  StartupEnding unexpected_argument(std::string_view arg) const {
    return error("unexpected argument '" + std::string(arg) + "' found", true);
  }

  // Command line mistakes end with status 2, unlike the configuration errors below, which use 1.
  // The usage line is added only for unexpected arguments.
  StartupEnding error(const std::string& message, bool with_usage) const {
    std::string text = "error: " + message + "\n\n";
    if (with_usage) text += usage_line(program_) + "\n\n";
    text += "For more information, try '--help'.\n";
    return StartupEnding{std::move(text), StartupEnding::Stream::kStderr, 2};
  }

  std::string_view program_;
  ClientArgs parsed_;
  // One flag per entry of kOptions, at the same index.
  std::array<bool, kOptions.size()> seen_{};
  const OptionEntry* pending_ = nullptr;  // an option still waiting for its value
};

std::string_view program_name(std::span<const std::string_view> args) {
  if (args.empty()) return kDefaultProgramName;
  std::string_view path = args.front();
  path.remove_prefix(path.rfind('/') + 1);  // npos + 1 == 0 keeps a path without "/"
  // A path ending in "/" leaves nothing after the last slash.
  return path.empty() ? kDefaultProgramName : path;
}

tl::unexpected<StartupEnding> validation_error(std::string_view reason) {
  return tl::unexpected(StartupEnding{"Validation error: " + std::string(reason) + "\n",
                                      StartupEnding::Stream::kStderr, 1});
}

tl::unexpected<StartupEnding> output_setting_error(std::string_view reason) {
  return tl::unexpected(
      StartupEnding{std::string(reason) + "\n", StartupEnding::Stream::kStderr, 1});
}

}  // namespace

// Returns the status instead of exiting, leaving the end of the process to the caller.
int emit(const StartupEnding& ending) {
  std::FILE* stream = ending.stream == StartupEnding::Stream::kStdout ? stdout : stderr;
  std::fwrite(ending.text.data(), 1, ending.text.size(), stream);
  std::fflush(stream);
  return ending.status;
}

tl::expected<ClientArgs, StartupEnding> ClientArgs::parse(std::span<const std::string_view> args) {
  Parser parser(program_name(args));
  // The first argument is the program's name and is not parsed; an empty list parses as a command
  // line without options.
  return parser.run(args.empty() ? args : args.subspan(1));
}

std::string ClientArgs::help(std::string_view program) {
  std::size_t width = 0;
  // The first pass finds the widest left column so that the help texts start at one position. The
  // widest entry is "--connect-timeout <CONNECT_TIMEOUT>" with 39 characters including its four
  // blanks, so with two blanks on either side the texts start after 43.
  for (const OptionEntry& option : kOptions) width = std::max(width, help_entry(option).size());
  std::string text = usage_line(program) + "\n\nOptions:\n";
  for (const OptionEntry& option : kOptions) {
    std::string entry = "  " + help_entry(option);
    // An entry without help text is not padded, which avoids trailing blanks.
    if (!option.help.empty()) {
      entry.resize(2 + width + 2, ' ');
      entry += option.help;
    }
    text += entry + "\n";
  }
  return text;
}

tl::expected<ClientConfig, StartupEnding> ClientArgs::build_config(
    const std::optional<std::string>& environment_password) const {
  // The command line's password takes precedence over the environment's.
  const std::optional<std::string>& login_password = password ? password : environment_password;
  if (user && !login_password) {
    return validation_error("Password is required when providing a user.");
  }
  // Tests the command line's password only: one left in the environment without a user is no
  // mistake, as the user may come from the config file.
  if (password && !user) return validation_error("User is required when providing a password.");
  ClientConfig config;  // the built-in defaults
  config.apply_environment();
  // Checked once before the file is read, so that a bad setting in the environment is reported
  // first, and because the message for a missing configuration needs the format to choose its
  // stream.
  tl::expected<output::Settings, std::string> output = config.output_settings();
  if (!output) return output_setting_error(output.error());
  if (auto extras = config.interactive_extras_setting(); !extras) {
    return output_setting_error(extras.error());
  }
  ConfigFileRead file = ClientConfig::read_file(config_path, environment_password);
  // A TLS error ends the start-up even when the command line gives user, password and endpoint.
  if (file.tls && !*file.tls) {
    return tl::unexpected(StartupEnding{"Configuration error: " + file.tls->error() + "\n",
                                        StartupEnding::Stream::kStderr, 1});
  }
  if (file.config) {
    // Replaces the whole config, including what the environment set in it above.
    config = std::move(*file.config);
  } else if (!(user && login_password && endpoint)) {
    // In the data-only formats standard output is kept for result rows.
    return tl::unexpected(StartupEnding{std::string(kConfigMessage) + "\n",
                                        output::data_only(output->format)
                                            ? StartupEnding::Stream::kStderr
                                            : StartupEnding::Stream::kStdout,
                                        0});
  }
  // Outside the branch above, so TLS settings also apply when the file gave no config and the
  // command line supplies the login.
  if (file.tls) config.tls = **file.tls;
  update_default_config(config);
  // update_default_config knows only the command line's password; this lets one from the
  // environment override the file's too, even when no user was given.
  if (login_password) config.password = *login_password;
  // Needed again because a config from the file has replaced the one filled in above. Running
  // after the other layers, it has the last word on whatever it sets.
  config.apply_environment();
  // Checked a second time, since the settings may now come from the file.
  if (output = config.output_settings(); !output) return output_setting_error(output.error());
  if (auto extras = config.interactive_extras_setting(); !extras) {
    return output_setting_error(extras.error());
  }
  return config;
}

tl::expected<ClientConfig, StartupEnding> ClientArgs::build_config() const {
  // A variable that is set but empty still counts as a given password.
  const char* environment_password = std::getenv(kPasswordVariable);
  return build_config(environment_password != nullptr
                          ? std::optional<std::string>(environment_password)
                          : std::nullopt);
}

tl::expected<void, StartupEnding> ClientArgs::use_arg_init_config() const {
  tl::expected<ClientConfig, StartupEnding> config = build_config();
  if (!config) return tl::unexpected(std::move(config.error()));
  // Reached only with a complete config; on an error the shared instance is not touched here.
  ClientConfig::set_instance(std::move(*config));
  return {};
}

// Overwrites only what was given on the command line, so absent options keep the value from the
// file or the defaults.
void ClientArgs::update_default_config(ClientConfig& config) const {
  if (user) config.user = *user;
  if (password) config.password = *password;
  if (endpoint) config.endpoint = *endpoint;
  if (batch_size) config.batch_size = *batch_size;
  if (connect_timeout) config.connect_timeout = *connect_timeout;
  if (graph_id) config.graph_id = graph_id;
  if (graph_name) config.graph_name = graph_name;
}

}  // namespace zembrova
