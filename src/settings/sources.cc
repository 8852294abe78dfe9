/*
 * Collects the environment variables and one TOML file into plain values for later judging,
 * without ending the run or printing. gather_settings takes the variables first, because they help
 * choose the file, then picks a path and reads it, passing on the profile that the environment
 * names. Failures travel as data on three levels: a file that cannot be used becomes file_error, a
 * clash inside it becomes SettingsFile::fault, and a value of the wrong type becomes an error in
 * its own entry. Entries and key_rules() share one order, so an index into one is an index into
 * the other.
 */
#include "settings/sources.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

#include "settings/toml_depth.h"
#include "text/file_text.h"
#include "text/unicode.h"

namespace zembrova {
namespace {

// A configuration file is a few hundred bytes; anything far larger is not one, and reading it
// whole (a log, a disk image named *.toml) would only waste memory.
constexpr std::size_t kMaxConfigBytes = 4 << 20;

// Whether the last extension of the path's last component is "toml", ignoring ASCII case. No
// other letters can lower-case to these four, so ASCII folding is the whole comparison.
bool has_toml_extension(const std::string& path) {
  // The dot is part of the extension, so "a.TOML" passes, while "toml" and a file named just
  // ".toml" have no extension and fail.
  return text::equal_ignoring_ascii_case(std::filesystem::path(path).extension().string(), ".toml");
}

// The value as TOML writes it, so that a wrong value can be named when it is judged.
std::string as_written(const toml::node& node) {
  // Streaming a string node would write its quotes too, so strings are returned bare: "json" in
  // the file gives json, while 5 gives 5.
  if (const toml::value<std::string>* text = node.as_string()) return text->get();
  std::ostringstream written;
  node.visit([&written](const auto& value) { written << value; });
  return written.str();
}

// The node read as `type`, or nothing when it is not a value of that type.
std::optional<SettingValue> read_as(const toml::node& node, FileType type) {
  switch (type) {
    case FileType::kText:
      if (const toml::value<std::string>* text = node.as_string()) return text->get();
      return std::nullopt;
    case FileType::kNonEmptyText:
      if (const toml::value<std::string>* text = node.as_string(); text && !text->get().empty()) {
        return text->get();
      }
      return std::nullopt;
    case FileType::kInteger:
      if (const toml::value<std::int64_t>* number = node.as_integer()) return number->get();
      return std::nullopt;
    case FileType::kUnsigned32:
      // The value stays a 64-bit integer; the range check lets it be narrowed to 32 bits later
      // without loss: 4294967295 is taken, 4294967296 and -1 are not.
      if (const toml::value<std::int64_t>* number = node.as_integer();
          number && number->get() >= 0 &&
          number->get() <= std::numeric_limits<std::uint32_t>::max()) {
        return number->get();
      }
      return std::nullopt;
    case FileType::kBoolean:
      if (const toml::value<bool>* flag = node.as_boolean()) return flag->get();
      return std::nullopt;
    case FileType::kTextList: {
      const toml::array* array = node.as_array();
      // An empty list is refused like a wrong type, and so is a list with a single empty or
      // non-string element; no partial list comes out.
      if (array == nullptr || array->empty()) return std::nullopt;
      std::vector<std::string> texts;
      for (const toml::node& element : *array) {
        const toml::value<std::string>* text = element.as_string();
        if (text == nullptr || text->get().empty()) return std::nullopt;
        texts.push_back(text->get());
      }
      return texts;
    }
    case FileType::kAsWritten:
      return as_written(node);
    case FileType::kTextTable: {
      const toml::table* table = node.as_table();
      if (table == nullptr) return std::nullopt;
      NamedTexts texts;
      for (const auto& [name, element] : *table) {
        // Only scalars that have a plain text form are taken; one date, array or nested table
        // refuses the whole table.
        if (!element.is_string() && !element.is_integer() && !element.is_floating_point() &&
            !element.is_boolean()) {
          return std::nullopt;
        }
        texts.emplace_back(name.str(), as_written(element));
      }
      return texts;
    }
  }
  return std::nullopt;
}

// A relative path taken from the folder of the file that names it.
std::string from_folder_of(const std::string& file, const std::string& path) {
  if (std::filesystem::path(path).is_absolute()) return path;
  // With "conf/client.toml", "ca.pem" becomes "conf/ca.pem". A file named without a folder has an
  // empty parent, which leaves the path as it was.
  return (std::filesystem::path(file).parent_path() / path).string();
}

// The two keys count as one setting when a profile replaces top-level keys.
bool is_endpoint_key(std::string_view key) { return key == "endpoint" || key == "endpoints"; }

// The fault of a table that gives one endpoint and a list of them as well.
std::optional<std::string> endpoint_fault(const toml::table& table, std::string_view where) {
  // Looks at one table only; a top-level "endpoints" with a profile's "endpoint" is an override
  // and no fault.
  if (table.contains("endpoint") && table.contains("endpoints")) {
    return "endpoint and endpoints are both given " + std::string(where);
  }
  return std::nullopt;
}

// The variable's value when it is set and not empty.
std::optional<std::string> set_variable(const SettingsEnvironment& environment, const char* name) {
  const auto found = environment.find(name);
  if (found == environment.end() || found->second.empty()) return std::nullopt;
  return found->second;
}

bool something_at(const std::string& path) {
  std::error_code ignored;
  // The link itself is examined, so a dangling link counts as something, and so does a path whose
  // status fails for another reason than absence. Such a file is then chosen and its error
  // reported, instead of being passed over.
  return std::filesystem::symlink_status(path, ignored).type() !=
         std::filesystem::file_type::not_found;
}

// The user's own file, when HOME or XDG_CONFIG_HOME tells where it would be.
std::optional<std::string> user_file_path(const SettingsEnvironment& environment) {
  // Once XDG_CONFIG_HOME is set, HOME is not tried, even when no file exists under the former.
  if (std::optional<std::string> config_home = set_variable(environment, "XDG_CONFIG_HOME")) {
    return *config_home + "/zembrova/client_config.toml";
  }
  if (std::optional<std::string> home = set_variable(environment, "HOME")) {
    return *home + "/.config/zembrova/client_config.toml";
  }
  return std::nullopt;
}

}  // namespace

SettingsEnvironment read_settings_environment() {
  SettingsEnvironment environment;
  const auto take = [&environment](const char* name) {
    if (const char* value = std::getenv(name)) environment.emplace(name, value);
  };
  for (const KeyRule& rule : key_rules()) {
    // For a rule with named values, the variable is a prefix and not a full name, so it is left to
    // the scan of the whole environment.
    if (rule.variable != nullptr && !rule.named_values) take(rule.variable);
  }
  // A prefix's variables are whichever the process has.
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable = *entry;
    const std::size_t equals = variable.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = variable.substr(0, equals);
    for (const KeyRule& rule : key_rules()) {
      if (rule.named_values && name.starts_with(rule.variable)) {
        // Splitting at the first '=' keeps later ones in the value. emplace keeps the first entry
        // when a name occurs twice.
        environment.emplace(name, variable.substr(equals + 1));
      }
    }
  }
  for (const char* name : {kConfigVariable, kProfileVariable, "XDG_CONFIG_HOME", "HOME"}) {
    take(name);
  }
  return environment;
}

SettingsFileChoice choose_settings_file(const ClientArgs& options,
                                        const SettingsEnvironment& environment) {
  using Place = SettingsFileChoice::Place;
  if (options.config_path) return {*options.config_path, Place::kNamed};
  // Existence is not checked for a named path: a mistyped name must fail on reading, not fall back
  // silently to another file.
  if (std::optional<std::string> named = set_variable(environment, kConfigVariable)) {
    return {*named, Place::kNamed};
  }
  if (something_at(kDefaultConfigPath)) return {kDefaultConfigPath, Place::kWorkingDirectory};
  if (std::optional<std::string> own = user_file_path(environment); own && something_at(*own)) {
    return {*own, Place::kUserLevel};
  }
  return {kDefaultConfigPath, Place::kNone};
}

tl::expected<SettingsFile, std::string> read_settings_file(
    const std::string& path, const std::optional<std::string>& profile) {
  // A path with a NUL byte would open a different, shorter path.
  if (path.find('\0') != std::string::npos) {
    // This must come before the extension test, which sees the whole string: "a", a NUL and
    // ".toml" would pass it, yet the system call would open "a".
    return tl::unexpected(std::string("the path holds a NUL byte"));
  }
  if (!has_toml_extension(path)) {
    return tl::unexpected(std::string("the name does not end in .toml"));
  }
  tl::expected<std::string, text::FileTextError> text =
      text::read_file_text(path, kMaxConfigBytes, text::FileKinds::kRegular);
  if (!text) return tl::unexpected(std::move(text.error().reason));
  if (!text::is_utf8(*text)) return tl::unexpected(std::string("not UTF-8"));
  // Runs before toml::parse, so that text found too deep does not reach the parser. The scan also
  // gives no line when it meets something that is not TOML; the parser then reports that error.
  if (std::optional<std::size_t> line = line_nesting_deeper_than(*text, kMaxTomlDepth)) {
    return tl::unexpected(
        fmt::format("line {}: keys and values nest deeper than {} levels", *line, kMaxTomlDepth));
  }
  toml::table table;
  try {
    table = toml::parse(*text, path);
  } catch (const toml::parse_error& error) {
    const toml::source_position& at = error.source().begin;
    return tl::unexpected(
        fmt::format("line {}, column {}: {}", at.line, at.column, error.description()));
  }
  SettingsFile file{.path = path};
  file.fault = endpoint_fault(table, "in " + path);
  const toml::table* chosen = nullptr;
  if (const toml::table* profiles = table.get_as<toml::table>("profile")) {
    // The loop goes on after a match because the list of profiles must be complete. A match that
    // is not a table leaves `chosen` null.
    for (const auto& [name, content] : *profiles) {
      file.profiles.emplace_back(name.str());
      if (profile && name.str() == *profile) chosen = content.as_table();
    }
  }
  // Tells a profile that exists with a wrong type, such as prod = 1 under [profile], from one that
  // is absent. The absent one is no error here: file.profile stays empty for the caller to notice.
  if (chosen == nullptr && profile && std::ranges::count(file.profiles, *profile) != 0) {
    return tl::unexpected("profile " + *profile + " must be a table");
  }
  if (chosen != nullptr) file.profile = *profile;
  // The first fault is kept, so a top-level clash is the one reported even when the profile has
  // its own.
  if (chosen != nullptr && !file.fault) {
    file.fault = endpoint_fault(*chosen, "in profile " + *profile + " in " + path);
  }
  const bool profile_endpoint =
      chosen != nullptr && (chosen->contains("endpoint") || chosen->contains("endpoints"));
  for (const KeyRule& rule : key_rules()) {
    // Added before any `continue`, so that a missing key still takes its place and the indexes
    // stay in step with key_rules().
    std::optional<SettingsFile::Entry>& entry = file.entries.emplace_back();
    const toml::node* node = table.get(rule.file_key);
    bool from_profile = false;
    if (chosen != nullptr &&
        (chosen->contains(rule.file_key) || (profile_endpoint && is_endpoint_key(rule.file_key)))) {
      // May give null on purpose: when the profile has "endpoint" and the top level "endpoints",
      // the rule for "endpoints" ends without an entry, and the top-level list does not survive
      // beside the profile's endpoint.
      node = chosen->get(rule.file_key);
      from_profile = true;
    }
    if (node == nullptr) continue;
    std::optional<SettingValue> value = read_as(*node, rule.file_type);
    if (!value) {
      // A wrong type does not stop the reading; the reason stays with its key, and the other keys
      // are still read.
      entry = SettingsFile::Entry{tl::unexpected(std::string(type_reason(rule.file_type))),
                                  from_profile};
      continue;
    }
    // std::get throws unless the value is text, so a rule marked relative_to_file needs a file
    // type that read_as turns into a string.
    if (rule.relative_to_file) *value = from_folder_of(path, std::get<std::string>(*value));
    entry = SettingsFile::Entry{std::move(*value), from_profile};
  }
  return file;
}

SettingsInputs gather_settings(const ClientArgs& options) {
  return gather_settings(options, read_settings_environment());
}

SettingsInputs gather_settings(const ClientArgs& options, SettingsEnvironment environment) {
  // Chosen before the environment is moved into the inputs; from then on only inputs.environment
  // may be read.
  const SettingsFileChoice choice = choose_settings_file(options, environment);
  const std::string& path = choice.path;
  SettingsInputs inputs{.options = options,
                        .environment = std::move(environment),
                        .file_path = path,
                        .file = std::nullopt,
                        .notices = {}};
  if (choice.place == SettingsFileChoice::Place::kNone) return inputs;
  // An empty profile variable counts as no profile.
  tl::expected<SettingsFile, std::string> file =
      read_settings_file(path, set_variable(inputs.environment, kProfileVariable));
  if (file) {
    inputs.file = std::move(*file);
  } else {
    inputs.file_error = std::move(file.error());
  }
  // The user's own file holds a password, and others may read it.
  struct stat status {};
  // Checked even when reading failed, since the permissions matter all the same. stat follows
  // links, so the mode is that of the target; if it fails, there is no notice.
  if (choice.place == SettingsFileChoice::Place::kUserLevel && ::stat(path.c_str(), &status) == 0) {
    // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
    if (auto warning =
            text::readable_by_others_warning("settings file", path, status.st_mode & 07777)) {
      inputs.notices.push_back(std::move(*warning));
    }
  }
  return inputs;
}

}  // namespace zembrova
