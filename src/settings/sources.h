#pragma once
// The sources of the settings beside the command line: the environment variables of the key table
// and the configuration file. Gathering them is the only place where the settings read the
// environment or a file; resolve (settings/resolve.h) only looks at what was gathered.

#include <map>
#include <optional>
#include <string>
#include <tl/expected.hpp>
#include <vector>

#include "settings/keys.h"
#include "settings/options.h"

namespace zembrova {

// The variables of the key table that are set (empty ones too), by name.
using SettingsEnvironment = std::map<std::string, std::string, std::less<>>;

// What a configuration file that is TOML gives: for each rule of key_rules(), in its order, the
// key's value read as its file type, the reason it cannot be taken, or nothing when the file
// does not hold the key.
struct SettingsFile {
  using Entry = std::optional<tl::expected<SettingValue, std::string>>;

  std::string path;
  std::vector<Entry> entries;

  const Entry& entry(std::size_t rule) const { return entries[rule]; }
};

struct SettingsInputs {
  ClientArgs options;
  SettingsEnvironment environment;
  // The file, or nothing when it could not be read as TOML (a path without the "toml"
  // extension in any case, a missing, unreadable, oversized or non-UTF-8 file, a TOML error).
  std::optional<SettingsFile> file;
};

// The variables of key_rules() as this process has them.
SettingsEnvironment read_settings_environment();

// Reads the file at `path` (kDefaultConfigPath when absent): only a path whose last extension is
// "toml" in any case is opened.
std::optional<SettingsFile> read_settings_file(const std::optional<std::string>& path);

// The options with the process's variables and the file they name (their config_path).
SettingsInputs gather_settings(const ClientArgs& options);

}  // namespace zembrova
