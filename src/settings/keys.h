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
#include <utility>
#include <variant>
#include <vector>

#include "settings/client_config.h"
#include "settings/options.h"

namespace zembrova {

// Named texts, in the order of their names: the statement parameters a source gives.
using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// A value as a source gave it, before it is checked and stored. Variables always give text, but
// those of a variable prefix (KeyRule::named_values), which give named texts.
using SettingValue =
    std::variant<std::string, std::int64_t, bool, std::vector<std::string>, NamedTexts>;

// How a value is read from the file; a value of another TOML type is not one of the key's.
enum class FileType {
  kText,          // a string
  kNonEmptyText,  // a string that is not empty
  kInteger,       // any integer (not a bool or a float)
  kUnsigned32,    // an integer in 0..=4294967295
  kBoolean,       // true or false
  kTextList,      // a non-empty array of non-empty strings
  kAsWritten,     // anything: a string's text, any other value in TOML's notation
  kTextTable,     // a table of strings, integers, floats and booleans, each as kAsWritten
};

// How a value of the wrong type in the file is named in the configuration error that ends the
// run.
enum class BadValue {
  kNamedInFile,    // "<path>: batch_size must be an integer", as the file's other faults
  kNamedByOrigin,  // "endpoints in <path> must be ...", as where a value came from is named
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
  const char* variable = nullptr;
  bool empty_variable_counts = false;
  std::string_view option = {};  // the long option without "--", or empty
  OptionMember option_member = {};
  FileType file_type = FileType::kText;
  BadValue bad_value = BadValue::kNamedInFile;
  // A file that the login comes from must give the key, unless an option or a variable does.
  bool required = false;
  // user, password and endpoint: when the options and the variables give all three, the run
  // needs no file.
  bool for_login = false;
  // A path that, when relative, is taken from the folder of the file that names it.
  bool relative_to_file = false;
  // The setting is a set of named values (the statement parameters): `variable` is a prefix,
  // each variable <prefix><NAME> giving NAME (an empty value too), and every source is stored
  // in rising precedence, each over those below it name by name, instead of the highest alone.
  bool named_values = false;
  // Checks the value and stores it; fails with the message, which names the value by its origin.
  tl::expected<void, std::string> (*store)(ClientConfig& config, const SettingValue& value,
                                           const Origin& origin) = nullptr;
};

// Every key: first one rule per setting, in the order of Setting, then the other TLS keys (in
// the order in which their faults are reported, after the switch "tls").
std::span<const KeyRule> key_rules();

// The rule of the setting (for the TLS keys, that of the switch "tls").
const KeyRule& key_rule(Setting setting);

// The reason a file value of `type` cannot be taken, e.g. "must be a non-empty string".
std::string_view type_reason(FileType type);

// The option's value of `key`, when the option was given.
std::optional<SettingValue> option_value(const ClientArgs& options, const KeyRule& key);

}  // namespace zembrova
