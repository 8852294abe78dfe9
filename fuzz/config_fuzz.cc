// The configuration file: its bytes as read from ./config/client_config.toml. A file is either
// read, or refused with the one configuration error; a configuration that was read, written
// back as TOML (its statement parameters as texts), reads the same. The scan of the nesting depth
// reads every text that the TOML reader takes to its end: a key nesting too deeply, put after such
// a text, is found.
#include <toml++/toml.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "settings/client_config.h"
#include "settings/toml_depth.h"
#include "support/finding.h"

namespace {

using zembrova::ClientConfig;

// A TOML basic string: quotes, backslashes and control characters escaped. (toml++'s own writer
// is not used: it writes some texts as literal strings that no longer parse.)
std::string toml_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string as_toml(const ClientConfig& config) {
  std::string endpoints = "endpoint = " + toml_string(config.endpoint);
  if (!config.fallback_endpoints.empty()) {
    endpoints = "endpoints = [" + toml_string(config.endpoint);
    for (const std::string& more : config.fallback_endpoints) endpoints += ", " + toml_string(more);
    endpoints += "]";
  }
  std::string out = "user = " + toml_string(config.user) +
                    "\npassword = " + toml_string(config.password) + "\n" + endpoints +
                    "\nbatch_size = " + std::to_string(config.batch_size) +
                    "\nconnect_timeout = " + std::to_string(config.connect_timeout) + "\n";
  if (config.graph_id) out += "graph_id = " + std::to_string(*config.graph_id) + "\n";
  if (config.graph_name) out += "graph_name = " + toml_string(*config.graph_name) + "\n";
  if (config.magic_key) out += "magic_key = " + toml_string(*config.magic_key) + "\n";
  out += "output_format = " +
         toml_string(std::string(zembrova::format::format_name(config.output.format))) + "\n";
  out += "pager = " + toml_string(config.output.pager) + "\n";
  out += std::string("password_prompt = ") + (config.password_prompt ? "true" : "false") + "\n";
  out += std::string("tls = ") + (config.tls.enabled ? "true" : "false") + "\n";
  const std::pair<const char*, const std::optional<std::string>*> tls_texts[] = {
      {"tls_ca_file", &config.tls.ca_file},
      {"tls_cert_file", &config.tls.cert_file},
      {"tls_key_file", &config.tls.key_file},
      {"tls_server_name", &config.tls.server_name},
  };
  for (const auto& [key, text] : tls_texts) {
    if (*text) out += std::string(key) + " = " + toml_string(**text) + "\n";
  }
  // Last: a table's header ends the top-level keys. Names are bare keys (settings/params.h).
  if (!config.params.empty()) out += "[params]\n";
  for (const auto& [name, param] : config.params) {
    out += name + " = " + toml_string(param.value) + "\n";
  }
  return out;
}

// Whether the TOML reader takes the text.
bool is_toml(std::string_view text) {
  try {
    (void)toml::parse(text);
    return true;
  } catch (const toml::parse_error&) {
    return false;
  }
}

void expect_the_scan_reaches_the_end(std::string_view text) {
  using zembrova::kMaxTomlDepth;
  if (zembrova::line_nesting_deeper_than(text, kMaxTomlDepth) || !is_toml(text)) return;
  std::string deeper = std::string(text) + "\nzz";
  for (std::size_t part = 0; part < kMaxTomlDepth; ++part) deeper += ".z";
  deeper += " = 1\n";
  zembrova::fuzz::expect(zembrova::line_nesting_deeper_than(deeper, kMaxTomlDepth).has_value(),
                         "the depth scan stopped before the end of a TOML text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  expect_the_scan_reaches_the_end(bytes);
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
