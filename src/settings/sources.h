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

// The variables of the key table (for a variable prefix, every variable that starts with it) and
// those that choose the file (above, and XDG_CONFIG_HOME and HOME for the user's own file) that
// are set, empty ones too, by name.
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
  // The path of the file that counts (choose_settings_file), and the file; or why it cannot be
  // used (read_settings_file); or neither when there is no file at all.
  std::string file_path;
  std::optional<SettingsFile> file;
  std::optional<std::string> file_error{};
  // Lines for standard error that gathering gave: a user's own file that others may read.
  std::vector<std::string> notices;
};

// The variables above as this process has them.
SettingsEnvironment read_settings_environment();

// The file that counts and where it was found.
struct SettingsFileChoice {
  enum class Place {
    kNamed,             // by the option or ZEMBROVA_CONFIG, whether something is there or not
    kWorkingDirectory,  // kDefaultConfigPath, where something is
    kUserLevel,         // the user's own file, where something is
    kNone,              // nothing named, nothing in either place: the path is kDefaultConfigPath
  };
  std::string path;
  Place place;

  friend bool operator==(const SettingsFileChoice&, const SettingsFileChoice&) = default;
};

// The file that counts, the first of: the option's path; ZEMBROVA_CONFIG's; kDefaultConfigPath
// when something is there; the user's own file, $XDG_CONFIG_HOME/zembrova/client_config.toml
// ($HOME/.config/... when XDG_CONFIG_HOME is unset or empty) when something is there.
SettingsFileChoice choose_settings_file(const ClientArgs& options,
                                        const SettingsEnvironment& environment);

// Reads the file at `path`, or says why it cannot be used, the reader's line and column with a
// TOML error:
//   the name does not end in .toml          No such file or directory
//   not a regular file                      file too large
//   not UTF-8                               line 3: keys and values nest deeper than 64 levels
//   line 2, column 9: Error while parsing key-value pair: encountered end-of-file
//   profile prod must be a table
// Only a path whose last extension is "toml" in any case is opened. With a `profile`, the keys of
// its table [profile.NAME] replace the top-level ones (its "endpoint" or "endpoints" replaces
// both).
tl::expected<SettingsFile, std::string> read_settings_file(
    const std::string& path, const std::optional<std::string>& profile = {});

// The options with the process's variables and the file they choose.
SettingsInputs gather_settings(const ClientArgs& options);
// The same with the given variables instead of the process's.
SettingsInputs gather_settings(const ClientArgs& options, SettingsEnvironment environment);

}  // namespace zembrova
