/*
 * Holds one configuration for the whole process, and compares configurations and words where their
 * values came from. set_instance and get share one once_flag, so the first call to complete
 * settles what is stored and the other no longer changes it. get fills the instance through
 * init_config, which itself stores nothing.
 */
#include "settings/client_config.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "settings/resolve.h"
#include "settings/sources.h"

namespace zembrova {
namespace {

// The process-wide INSTANCE: written once under instance_once, only read afterwards.
std::once_flag instance_once;
// A failed read by get is kept as well, so that every later call gives the same answer.
std::optional<Result<ClientConfig>> instance;

}  // namespace

Result<ClientConfig> ClientConfig::init_config(const std::optional<std::string>& path) {
  const std::string chosen = path ? *path : std::string(kDefaultConfigPath);
  tl::expected<SettingsFile, std::string> file = read_settings_file(chosen);
  // Members are initialized in the order written, so file is moved from before file_error is
  // chosen; the expected still holds a value after that move, and the second test gives the same
  // answer as the first.
  const SettingsInputs file_alone{.options = {},
                                  .environment = {},
                                  .file_path = chosen,
                                  .file = file ? std::optional(std::move(*file)) : std::nullopt,
                                  .file_error = file ? std::nullopt : std::optional(file.error()),
                                  .notices = {}};
  tl::expected<ClientConfig, StartupEnding> config = resolve_settings(file_alone);
  if (!config) return fail(ErrorKind::ConfigFileError, "Failed to read configuration file");
  return std::move(*config);
}

bool ClientConfig::set_instance(ClientConfig config) {
  bool stored = false;
  // The lambda does not run once the instance is settled, by get as well, and stored then stays
  // false.
  std::call_once(instance_once, [&] {
    instance = std::move(config);
    stored = true;
  });
  return stored;
}

Result<ClientConfig> ClientConfig::get(const std::optional<std::string>& path) {
  // path matters just to the call that fills the instance; later calls ignore it.
  std::call_once(instance_once, [&] { instance = init_config(path); });
  return *instance;
}

std::string Origin::describe() const {
  switch (source) {
    case Source::kDefault:
      return "the built-in default";
    case Source::kFile:
      return profile.empty() ? name + " in " + file
                             : name + " of profile " + profile + " in " + file;
    case Source::kEnvironment:
    case Source::kOption:
    case Source::kCommand:
      break;
  }
  return name;
}

bool operator==(const ClientConfig& a, const ClientConfig& b) {
  // A member added to ClientConfig is compared only once it is listed here.
  return a.user == b.user && a.password == b.password && a.endpoint == b.endpoint &&
         a.fallback_endpoints == b.fallback_endpoints && a.password_prompt == b.password_prompt &&
         a.interactive_extras == b.interactive_extras && a.timing == b.timing &&
         a.progress == b.progress && a.graph_view == b.graph_view && a.highlight == b.highlight &&
         a.hints == b.hints && a.graph_id == b.graph_id &&
         a.graph_name == b.graph_name && a.batch_size == b.batch_size &&
         a.connect_timeout == b.connect_timeout && a.magic_key == b.magic_key && a.tls == b.tls &&
         a.output.format == b.output.format && a.output.pager == b.output.pager &&
         std::ranges::equal(a.params, b.params, [](const auto& one, const auto& other) {
           // Both maps iterate in name order, so comparing pair by pair is enough.
           return one.first == other.first && one.second.value == other.second.value;
         });
}

}  // namespace zembrova
