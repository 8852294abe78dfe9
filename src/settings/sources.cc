#include "settings/sources.h"

#include <toml++/toml.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <sstream>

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
  return text::equal_ignoring_ascii_case(std::filesystem::path(path).extension().string(), ".toml");
}

// The value as TOML writes it, so that a wrong value can be named when it is judged.
std::string as_written(const toml::node& node) {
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
      if (const toml::value<std::int64_t>* number = node.as_integer();
          number && number->get() >= 0 &&
          number->get() <= std::numeric_limits<std::uint32_t>::max()) {
        return number->get();
      }
      return std::nullopt;
    case FileType::kBoolean:
      if (const toml::value<bool>* flag = node.as_boolean()) return flag->get();
      return std::nullopt;
    case FileType::kAsWritten:
      return as_written(node);
  }
  return std::nullopt;
}

}  // namespace

SettingsEnvironment read_settings_environment() {
  SettingsEnvironment environment;
  for (const KeyRule& rule : key_rules()) {
    if (rule.variable == nullptr) continue;
    if (const char* value = std::getenv(rule.variable)) environment.emplace(rule.variable, value);
  }
  return environment;
}

std::optional<SettingsFile> read_settings_file(const std::optional<std::string>& path) {
  const std::string& chosen = path ? *path : std::string(kDefaultConfigPath);
  // A path with a NUL byte would open a different, shorter path.
  if (chosen.find('\0') != std::string::npos || !has_toml_extension(chosen)) return std::nullopt;
  tl::expected<std::string, text::FileTextError> text =
      text::read_file_text(chosen, kMaxConfigBytes, text::FileKinds::kRegular);
  if (!text || !text::is_utf8(*text)) return std::nullopt;
  toml::table table;
  try {
    table = toml::parse(*text, chosen);
  } catch (const toml::parse_error&) {
    return std::nullopt;
  }
  SettingsFile file{.path = chosen, .entries = {}};
  for (const KeyRule& rule : key_rules()) {
    SettingsFile::Entry& entry = file.entries.emplace_back();
    const toml::node* node = table.get(rule.file_key);
    if (node == nullptr) continue;
    if (std::optional<SettingValue> value = read_as(*node, rule.file_type)) {
      entry = std::move(*value);
    } else {
      entry = tl::unexpected(std::string(type_reason(rule.file_type)));
    }
  }
  return file;
}

SettingsInputs gather_settings(const ClientArgs& options) {
  return {.options = options,
          .environment = read_settings_environment(),
          .file = read_settings_file(options.config_path)};
}

}  // namespace zembrova
