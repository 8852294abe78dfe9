// The configuration file: its bytes as read from ./config/client_config.toml. A file is either
// read, or refused with the one configuration error; a configuration that was read, written
// back as TOML, reads the same.
#include <toml++/toml.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "client/config.h"
#include "support/finding.h"

namespace {

using zembrova::ClientConfig;

std::string as_toml(const ClientConfig& config) {
  toml::table table{{"user", config.user},
                    {"password", config.password},
                    {"endpoint", config.endpoint},
                    {"batch_size", config.batch_size},
                    {"connect_timeout", std::int64_t{config.connect_timeout}}};
  if (config.graph_id) table.insert("graph_id", std::int64_t{*config.graph_id});
  if (config.graph_name) table.insert("graph_name", *config.graph_name);
  if (config.magic_key) table.insert("magic_key", *config.magic_key);
  std::ostringstream text;
  text << table;
  return text.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto config = ClientConfig::init_config(fuzz::scratch_file("client_config.toml", bytes));
  if (!config) {
    fuzz::expect(config.error() ==
                     ErrorCode(ErrorKind::ConfigFileError, "Failed to read configuration file"),
                 "another error than the configuration error: " + config.error().debug());
    return 0;
  }
  const std::string written = as_toml(*config);
  auto again = ClientConfig::init_config(fuzz::scratch_file("written.toml", written));
  fuzz::expect(again.has_value() && *again == *config,
               "written back, the configuration reads differently:\n" + written);
  return 0;
}
