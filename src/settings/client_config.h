#pragma once
// ClientConfig: who logs in, to which server and graph, and the session settings, resolved once at
// start-up from the built-in defaults, the configuration file, the environment and the options
// (settings/resolve.h), then stored once for the whole process and only copied afterwards.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "error/error_code.h"
#include "format/format.h"
#include "settings/tls_settings.h"

namespace zembrova {

// The configuration file read when no path is given, relative to the working directory.
inline constexpr const char* kDefaultConfigPath = "./config/client_config.toml";

// The settings that may come from more than one place, in the order of the key table
// (settings/keys.h). The TLS keys count as one: they come from the file or not at all.
enum class Setting {
  kUser,
  kPassword,
  kEndpoint,
  kGraphId,
  kGraphName,
  kBatchSize,
  kConnectTimeout,
  kMagicKey,
  kOutputFormat,
  kPager,
  kEndpoints,
  kPasswordPrompt,
  kInteractiveExtras,
  kParams,
  kTiming,
  kProgress,
  kGraphView,
  kHighlight,
  kHints,
  kTls,
};
inline constexpr std::size_t kSettingCount = static_cast<std::size_t>(Setting::kTls) + 1;

// Where a setting's value came from, in rising precedence: the file's key ("output_format") with
// the file and the profile it was read from, the variable ("ZEMBROVA_OUTPUT_FORMAT"), the option
// ("--endpoint") or, for a statement parameter, the console command ("\set"); nothing for a
// built-in default.
struct Origin {
  enum class Source { kDefault, kFile, kEnvironment, kOption, kCommand };
  // Members have initializers so that designated initializers may leave any of them out.
  Source source = Source::kDefault;
  std::string name{};     // the key, the variable or the option
  std::string file{};     // the file of a key
  std::string profile{};  // the profile of a key read from one, else empty

  // How messages name the origin: "--endpoint", "ZEMBROVA_ENDPOINT", "endpoint in FILE",
  // "endpoint of profile prod in FILE", or "the built-in default".
  std::string describe() const;

  friend bool operator==(const Origin&, const Origin&) = default;
};

// A statement parameter's value and where it came from (settings/params.h).
struct Param {
  std::string value;
  Origin origin;
};
// The statement parameters by name.
using ParamMap = std::map<std::string, Param, std::less<>>;

// How the console's \graph shows a graph: as the terminal can (an image where it shows images,
// else text), always as an image, always as text, or not at all.
enum class GraphView { kAuto, kImage, kText, kOff };
// The names of the GraphView values, as the graph_view setting takes them.
inline constexpr std::string_view kGraphViewNames = "auto, image, text, off";

struct ClientConfig {
  // A default-constructed configuration holds the built-in defaults used when no file could be
  // read: empty user, password and endpoint, 32 rows a batch, a 10 s connect timeout, the table
  // format without a pager, clear text, nothing else.
  std::string user;
  std::string password;
  std::string endpoint;  // host:port, without scheme
  // The endpoints to try after `endpoint` when it cannot be reached, in order (a list of
  // endpoints gives its first as `endpoint`, the rest here).
  std::vector<std::string> fallback_endpoints;
  std::optional<std::uint32_t> graph_id;
  std::optional<std::string> graph_name;
  std::int64_t batch_size = 32;
  std::uint32_t connect_timeout = 10;  // whole seconds
  std::optional<std::string> magic_key;
  // Whether to ask for the password on the terminal when no source gives one.
  bool password_prompt = false;
  // Whether the interactive extras are on (console/interactive.h).
  bool interactive_extras = false;
  // With the extras: whether the console starts with \timing on.
  bool timing = false;
  // With the extras: whether a statement shows its progress line on a terminal.
  bool progress = true;
  // With the extras: how \graph shows a graph.
  GraphView graph_view = GraphView::kAuto;
  // With the extras, on a terminal: whether the line being typed is coloured by its statement
  // text, and whether the newest history entry it begins is shown after it.
  bool highlight = true;
  bool hints = true;
  TlsSettings tls;
  // The statement parameters every request carries (settings/params.h); the console's \set
  // changes the session's copy.
  ParamMap params;
  // How results are shown: the format and the pager command line (output/format.h). The
  // terminals are not settings: the console fills them in at start-up.
  format::Settings output;
  // Where each member came from, indexed by Setting.
  std::array<Origin, kSettingCount> origins{};

  const Origin& origin(Setting setting) const { return origins[static_cast<std::size_t>(setting)]; }

  // How many endpoints there are to log in at: `endpoint` and the fallback endpoints.
  std::size_t endpoint_count() const { return 1 + fallback_endpoints.size(); }
  // The endpoint at `index`, below endpoint_count(): 0 is `endpoint`, i fallback_endpoints[i - 1].
  const std::string& endpoint_at(std::size_t index) const {
    return index == 0 ? endpoint : fallback_endpoints[index - 1];
  }

  // Reads the TOML file at `path` (kDefaultConfigPath when absent) on its own, without the
  // environment or options. Only a path whose last extension is "toml" in any case is opened.
  // Top-level keys are the member names (settings/keys.h): user, password, endpoint (strings) and
  // batch_size (any integer) are required; graph_id and connect_timeout are integers in
  // 0..=4294967295, graph_name, magic_key and pager strings, output_format a format name; the TLS
  // keys are those of settings/keys.h; other keys are ignored; connect_timeout is 10 when absent.
  // Every failure (path, reading, size over a few MiB, nesting deeper than kMaxTomlDepth, TOML
  // syntax, missing key, type, range, an unknown format, a TLS key that cannot be used) gives
  // ConfigFileError "Failed to read configuration file". Stores nothing.
  static Result<ClientConfig> init_config(const std::optional<std::string>& path);

  // Stores `config` as the process-wide instance unless one is stored already, in which case the
  // stored one stays. Returns whether this call stored it. Safe against concurrent callers.
  static bool set_instance(ClientConfig config);

  // Returns a copy of the process-wide instance. When none is stored yet, first stores
  // init_config(path), whose failure is then stored and returned by this and every later call
  // (set_instance no longer stores anything).
  static Result<ClientConfig> get(const std::optional<std::string>& path = std::nullopt);

  // Two configurations are equal when they hold the same values, wherever those came from.
  friend bool operator==(const ClientConfig& a, const ClientConfig& b);
};

}  // namespace zembrova
