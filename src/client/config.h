#pragma once
// ClientConfig: who logs in, to which server and graph, and the session settings. Read from a TOML
// file, overlaid with the command-line options, then stored once for the whole process.

#include <cstdint>
#include <optional>
#include <string>

#include "client/tls_settings.h"
#include "error/error_code.h"
#include "output/format.h"

namespace zembrova {

// The configuration file read when no path is given, relative to the working directory.
inline constexpr const char* kDefaultConfigPath = "./config/client_config.toml";

struct ConfigFileRead;

struct ClientConfig {
  // A default-constructed configuration holds the built-in defaults used when no file could be
  // read: empty user, password and endpoint, 32 rows a batch, a 10 s connect timeout, nothing else.
  std::string user;
  std::string password;
  std::string endpoint;  // host:port, without scheme
  std::optional<std::uint32_t> graph_id;
  std::optional<std::string> graph_name;
  std::int64_t batch_size = 32;
  std::uint32_t connect_timeout = 10;  // whole seconds
  std::optional<std::string> magic_key;
  TlsSettings tls;  // off unless the file asks for it
  // How results are shown: the format's name (output/format.h) and the pager command line.
  // Absent when not set; apply_environment lets the environment override both.
  std::optional<std::string> output_format;
  std::optional<std::string> pager;
  // Whether the interactive extras are on (see interactive_extras_setting), kept as written;
  // absent when not set. apply_environment lets the environment override it.
  std::optional<std::string> interactive_extras;

  // Reads the TOML file at `path` (kDefaultConfigPath when absent). Only a path whose last
  // extension is "toml" in any case is opened. Top-level keys are the member names: user,
  // password, endpoint (strings) and batch_size (any integer) are required; graph_id and
  // connect_timeout are integers in 0..=4294967295, graph_name, magic_key and pager strings;
  // output_format and interactive_extras are kept as written (a string, or any other value in
  // TOML's notation) for output_settings and interactive_extras_setting to judge; the TLS keys are
  // those of read_file; other keys are ignored; connect_timeout is 10 when absent. Every failure
  // (path, reading, size over a few MiB, TOML syntax, missing key, type, range) gives
  // ConfigFileError "Failed to read configuration file". Stores nothing.
  static Result<ClientConfig> init_config(const std::optional<std::string>& path);

  // Reads the file as init_config does, and its TLS keys apart (see ConfigFileRead). A
  // `missing_password` (ZEMBROVA_PASSWORD at start-up) stands for the password key when the
  // file has none, so that a file without it is complete; a password key given stays.
  static ConfigFileRead read_file(const std::optional<std::string>& path,
                                  const std::optional<std::string>& missing_password = {});
  // Overrides output_format with ZEMBROVA_OUTPUT_FORMAT, pager with ZEMBROVA_PAGER and
  // interactive_extras with ZEMBROVA_INTERACTIVE_EXTRAS when those are set and not empty.
  void apply_environment();

  // The output settings: table and no pager unless set. An output_format that names no format
  // fails with a message naming the setting it came from (ZEMBROVA_OUTPUT_FORMAT when that is
  // set, else the key), the value and the accepted values:
  //   invalid output_format "xml" (accepted values: table, csv, tsv, jsonl, vertical)
  tl::expected<output::Settings, std::string> output_settings() const;

  // Whether the interactive extras are on: off unless set; a switch word (text/switch_word.h)
  // otherwise. Any other value fails with a message naming the setting as output_settings does:
  //   invalid ZEMBROVA_INTERACTIVE_EXTRAS "yes" (accepted values: 1, true, on, 0, false, off)
  tl::expected<bool, std::string> interactive_extras_setting() const;

  // Stores `config` as the process-wide instance unless one is stored already, in which case the
  // stored one stays. Returns whether this call stored it. Safe against concurrent callers.
  static bool set_instance(ClientConfig config);

  // Returns a copy of the process-wide instance. When none is stored yet, first stores
  // init_config(path), whose failure is then stored and returned by this and every later call
  // (set_instance no longer stores anything).
  static Result<ClientConfig> get(const std::optional<std::string>& path = std::nullopt);

  friend bool operator==(const ClientConfig&, const ClientConfig&) = default;
};

// What reading the file gives the start-up rule, which treats the TLS keys apart: a file may hold
// only TLS settings while user, password and endpoint come from the options, and a TLS key that
// cannot be used must stop the run rather than let it fall back to clear text.
struct ConfigFileRead {
  Result<ClientConfig> config;  // what init_config returns
  // The TLS keys of a file that parsed as TOML, whether or not `config` could be made; nullopt
  // when no TOML was read. The keys: tls (boolean), tls_ca_file, tls_cert_file, tls_key_file and
  // tls_server_name (non-empty strings; the certificate and the key both or neither). TLS is on
  // when tls is true, or when tls is absent and any other of these keys is given; tls = false
  // beside any of them is an error. An error reads "<path>: <key and what is wrong>".
  std::optional<tl::expected<TlsSettings, std::string>> tls;
};

}  // namespace zembrova
