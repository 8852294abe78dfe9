#include "client/config.h"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <sstream>
#include <utility>

#include "client/file_text.h"
#include "text/switch_word.h"
#include "text/unicode.h"

namespace zembrova {
namespace {

// A configuration file is a few hundred bytes; anything far larger is not one, and reading it
// whole (a log, a disk image named *.toml) would only waste memory.
constexpr std::size_t kMaxConfigBytes = 4 << 20;

constexpr std::int64_t kMaxUnsigned32 = std::numeric_limits<std::uint32_t>::max();

tl::unexpected<ErrorCode> config_file_error() {
  return fail(ErrorKind::ConfigFileError, "Failed to read configuration file");
}

// Whether the last extension of the path's last component is "toml", ignoring ASCII case. No
// other letters can lower-case to these four, so ASCII folding is the whole comparison.
bool has_toml_extension(const std::string& path) {
  return text::equal_ignoring_ascii_case(std::filesystem::path(path).extension().string(), ".toml");
}

// Reads an optional string key into `out`; false when the key holds anything but a string.
bool read_string(const toml::table& table, std::string_view key, std::optional<std::string>& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return true;
  const toml::value<std::string>* text = node->as_string();
  if (text == nullptr) return false;
  out = text->get();
  return true;
}

// Reads an optional integer key within [low, high] into `out`; false when the key holds anything
// but an integer (a bool or a float is not one) or an integer outside the range.
bool read_integer(const toml::table& table, std::string_view key, std::int64_t low,
                  std::int64_t high, std::optional<std::int64_t>& out) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return true;
  const toml::value<std::int64_t>* number = node->as_integer();
  if (number == nullptr || number->get() < low || number->get() > high) return false;
  out = number->get();
  return true;
}

tl::expected<TlsSettings, std::string> read_tls(const toml::table& table) {
  TlsSettings settings;
  std::optional<bool> enabled;
  if (const toml::node* node = table.get("tls")) {
    if (!node->is_boolean()) return tl::unexpected(std::string("tls must be true or false"));
    enabled = node->as_boolean()->get();
  }
  const std::pair<std::string_view, std::optional<std::string>*> texts[] = {
      {"tls_ca_file", &settings.ca_file},
      {"tls_cert_file", &settings.cert_file},
      {"tls_key_file", &settings.key_file},
      {"tls_server_name", &settings.server_name},
  };
  for (const auto& [key, member] : texts) {
    if (!read_string(table, key, *member) || (*member && (*member)->empty())) {
      return tl::unexpected(std::string(key) + " must be a non-empty string");
    }
    if (*member && enabled == false) {
      return tl::unexpected(std::string(key) + " is given but tls is false");
    }
  }
  if (settings.cert_file.has_value() != settings.key_file.has_value()) {
    return tl::unexpected(std::string("tls_cert_file and tls_key_file go together"));
  }
  settings.enabled =
      enabled.value_or(settings.ca_file || settings.cert_file || settings.server_name);
  return settings;
}

// The key's value as written: a string's text, any other value in TOML notation, so that a
// wrong value can be named when it is judged.
std::optional<std::string> value_as_written(const toml::table& table, std::string_view key) {
  const toml::node* node = table.get(key);
  if (node == nullptr) return std::nullopt;
  if (const toml::value<std::string>* text = node->as_string()) return text->get();
  std::ostringstream written;
  node->visit([&written](const auto& value) { written << value; });
  return written.str();
}

// The variable's value when it is set and not empty.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

constexpr const char* kFormatVariable = "ZEMBROVA_OUTPUT_FORMAT";
constexpr const char* kPagerVariable = "ZEMBROVA_PAGER";
constexpr const char* kExtrasVariable = "ZEMBROVA_INTERACTIVE_EXTRAS";

// The message of a setting whose value is not one of `accepted`, naming the variable when it is
// set (it wins over the key) and else the key.
std::string invalid_setting(const char* variable, std::string_view key, std::string_view value,
                            std::string_view accepted) {
  const std::string_view setting = environment(variable) ? std::string_view(variable) : key;
  return fmt::format("invalid {} {} (accepted values: {})", setting, text::debug_quote(value),
                     accepted);
}

Result<ClientConfig> from_table(const toml::table& table) {
  constexpr std::int64_t kAnyLow = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kAnyHigh = std::numeric_limits<std::int64_t>::max();
  std::optional<std::string> user, password, endpoint, graph_name, magic_key, pager;
  std::optional<std::int64_t> graph_id, batch_size, connect_timeout;
  const bool well_typed =
      read_string(table, "user", user) && read_string(table, "password", password) &&
      read_string(table, "endpoint", endpoint) &&
      read_integer(table, "graph_id", 0, kMaxUnsigned32, graph_id) &&
      read_string(table, "graph_name", graph_name) &&
      read_integer(table, "batch_size", kAnyLow, kAnyHigh, batch_size) &&
      read_integer(table, "connect_timeout", 0, kMaxUnsigned32, connect_timeout) &&
      read_string(table, "magic_key", magic_key) && read_string(table, "pager", pager);
  if (!well_typed || !user || !password || !endpoint || !batch_size) return config_file_error();

  ClientConfig config;
  config.user = std::move(*user);
  config.password = std::move(*password);
  config.endpoint = std::move(*endpoint);
  if (graph_id) config.graph_id = static_cast<std::uint32_t>(*graph_id);
  config.graph_name = std::move(graph_name);
  config.batch_size = *batch_size;
  if (connect_timeout) config.connect_timeout = static_cast<std::uint32_t>(*connect_timeout);
  config.magic_key = std::move(magic_key);
  config.output_format = value_as_written(table, "output_format");
  config.pager = std::move(pager);
  config.interactive_extras = value_as_written(table, "interactive_extras");
  return config;
}

// The process-wide INSTANCE: written once under instance_once, only read afterwards.
std::once_flag instance_once;
// A failed read by get is kept as well, so that every later call gives the same answer.
std::optional<Result<ClientConfig>> instance;

}  // namespace

Result<ClientConfig> ClientConfig::init_config(const std::optional<std::string>& path) {
  return read_file(path).config;
}

ConfigFileRead ClientConfig::read_file(const std::optional<std::string>& path,
                                       const std::optional<std::string>& missing_password) {
  const std::string& chosen = path ? *path : std::string(kDefaultConfigPath);
  // A path with a NUL byte would open a different, shorter path.
  if (chosen.find('\0') != std::string::npos || !has_toml_extension(chosen)) {
    return {config_file_error(), std::nullopt};
  }
  tl::expected<std::string, FileTextError> text =
      read_file_text(chosen, kMaxConfigBytes, FileKinds::kRegular);
  if (!text || !text::is_utf8(*text)) return {config_file_error(), std::nullopt};
  toml::table table;
  try {
    table = toml::parse(*text, chosen);
  } catch (const toml::parse_error&) {
    return {config_file_error(), std::nullopt};
  }
  if (missing_password) table.insert("password", *missing_password);
  tl::expected<TlsSettings, std::string> tls = read_tls(table);
  if (!tls) return {config_file_error(), tl::unexpected(chosen + ": " + tls.error())};
  Result<ClientConfig> config = from_table(table);
  if (config) config->tls = *tls;
  return {std::move(config), std::move(tls)};
}

void ClientConfig::apply_environment() {
  if (std::optional<std::string> format = environment(kFormatVariable)) output_format = format;
  if (std::optional<std::string> command = environment(kPagerVariable)) pager = command;
  if (std::optional<std::string> extras = environment(kExtrasVariable)) interactive_extras = extras;
}

tl::expected<output::Settings, std::string> ClientConfig::output_settings() const {
  output::Settings settings;
  settings.pager = pager.value_or("");
  if (!output_format) return settings;
  const std::optional<output::Format> format = output::format_named(*output_format);
  if (!format) {
    return tl::unexpected(
        invalid_setting(kFormatVariable, "output_format", *output_format, output::kFormatNames));
  }
  settings.format = *format;
  return settings;
}

tl::expected<bool, std::string> ClientConfig::interactive_extras_setting() const {
  if (!interactive_extras) return false;
  const std::optional<bool> on = text::switch_word(*interactive_extras);
  if (!on) {
    return tl::unexpected(invalid_setting(kExtrasVariable, "interactive_extras",
                                          *interactive_extras, text::kSwitchWords));
  }
  return *on;
}

bool ClientConfig::set_instance(ClientConfig config) {
  bool stored = false;
  std::call_once(instance_once, [&] {
    instance = std::move(config);
    stored = true;
  });
  return stored;
}

Result<ClientConfig> ClientConfig::get(const std::optional<std::string>& path) {
  std::call_once(instance_once, [&] { instance = init_config(path); });
  return *instance;
}

}  // namespace zembrova
