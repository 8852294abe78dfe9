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

// The variables that choose the file: a path, and a profile in the file.
inline constexpr const char* kConfigVariable = "ZEMBROVA_CONFIG";
inline constexpr const char* kProfileVariable = "ZEMBROVA_PROFILE";

// The variables of the key table and those that choose the file (above, and XDG_CONFIG_HOME and
// HOME for the user's own file) that are set, empty ones too, by name.
using SettingsEnvironment = std::map<std::string, std::string, std::less<>>;

// What a configuration file that is TOML gives: for each rule of key_rules(), in its order, the
// key's value read as its file type (a relative path of a rule that says so taken from the file's
// folder) or the reason it cannot be taken, or nothing when the file does not hold the key.
struct SettingsFile {
  struct Entry {
    tl::expected<SettingValue, std::string> value;
    bool from_profile = false;  // read from the chosen profile's table
  };

  std::string path;
  // The profiles that the file holds (the tables [profile.NAME]), by name, and the one asked for
  // when the file holds it (empty otherwise), whose keys replace the top-level ones.
  std::vector<std::string> profiles{};
  std::string profile{};
  // A fault of the file as a whole: "endpoint" and "endpoints" side by side.
  std::optional<std::string> fault{};
  std::vector<std::optional<Entry>> entries{};

  const std::optional<Entry>& entry(std::size_t rule) const { return entries[rule]; }
};

struct SettingsInputs {
  ClientArgs options;
  SettingsEnvironment environment;
  // The path of the file that counts (settings_file_path), and the file, or nothing when it
  // could not be read as TOML (a path without the "toml" extension in any case, a missing,
  // unreadable, oversized or non-UTF-8 file, a TOML error).
  std::string file_path;
  std::optional<SettingsFile> file;
  // Lines for standard error that gathering gave: a user's own file that others may read.
  std::vector<std::string> notices;
};

// The variables above as this process has them.
SettingsEnvironment read_settings_environment();

// The file that counts, the first of: the option's path; ZEMBROVA_CONFIG's; kDefaultConfigPath
// when something is there; the user's own file, $XDG_CONFIG_HOME/zembrova/client_config.toml
// ($HOME/.config/... when XDG_CONFIG_HOME is unset or empty) when something is there; else
// kDefaultConfigPath. `user_level` tells whether it is the user's own file.
std::string settings_file_path(const ClientArgs& options, const SettingsEnvironment& environment,
                               bool* user_level = nullptr);

// Reads the file at `path`: only a path whose last extension is "toml" in any case is opened.
// With a `profile`, the keys of its table [profile.NAME] replace the top-level ones (its
// "endpoint" or "endpoints" replaces both).
std::optional<SettingsFile> read_settings_file(const std::string& path,
                                               const std::optional<std::string>& profile = {});

// The options with the process's variables and the file they choose.
SettingsInputs gather_settings(const ClientArgs& options);
// The same with the given variables instead of the process's.
SettingsInputs gather_settings(const ClientArgs& options, SettingsEnvironment environment);

}  // namespace zembrova
