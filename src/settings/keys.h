#pragma once
// The key table: every setting that a configuration file key, an environment variable or an
// option can give, how its value is read and checked, and where it goes in ClientConfig. The
// sources (settings/sources.h) read by this table, and resolve (settings/resolve.h) takes each
// setting from the source of highest precedence that gives it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <variant>

#include "settings/client_config.h"
#include "settings/options.h"

namespace zembrova {

// A value as a source gave it, before it is checked and stored.
using SettingValue = std::variant<std::string, std::int64_t, bool>;

// How a value is read from the file; a value of another TOML type is not one of the key's.
enum class FileType {
  kText,          // a string
  kNonEmptyText,  // a string that is not empty
  kInteger,       // any integer (not a bool or a float)
  kUnsigned32,    // an integer in 0..=4294967295
  kBoolean,       // true or false
  kAsWritten,     // anything: a string's text, any other value in TOML's notation
};

// What a value the file cannot give costs.
enum class BadValue {
  kUnusableFile,  // the file is not used (as when it is missing)
  kStopsTheRun,  // the run ends with the key's reason: a TLS key must never fall back to clear text
};

// Where a configuration member's option value is, for the settings an option can give.
using OptionMember = std::variant<std::monostate, std::optional<std::string> ClientArgs::*,
                                  std::optional<std::int64_t> ClientArgs::*,
                                  std::optional<std::uint32_t> ClientArgs::*>;

struct KeyRule {
  Setting setting;
  std::string_view file_key;
  // The environment variable that gives the setting, or nullptr; an empty value counts as unset
  // unless empty_variable_counts (an empty password is a password).
  const char* variable;
  bool empty_variable_counts;
  std::string_view option;  // the long option without "--", or empty
  OptionMember option_member;
  FileType file_type;
  BadValue bad_value;
  // A usable file must give the key, unless the environment does.
  bool required;
  // user, password and endpoint: when the options and the environment give all three, the run
  // needs no file.
  bool for_login;
  // Checks the value and stores it; fails with the message, given how the message names the
  // value's origin (Origin::name).
  tl::expected<void, std::string> (*store)(ClientConfig& config, const SettingValue& value,
                                           std::string_view origin_name);
};

// Every key, the TLS keys last (tls first among them, then the others in the order in which
// their faults are reported).
std::span<const KeyRule> key_rules();

// The rule of the setting (for the TLS keys, that of the switch "tls").
const KeyRule& key_rule(Setting setting);

// The reason a file value of `type` cannot be taken, e.g. "must be a non-empty string".
std::string_view type_reason(FileType type);

// The option's value of `key`, when the option was given.
std::optional<SettingValue> option_value(const ClientArgs& options, const KeyRule& key);

}  // namespace zembrova
