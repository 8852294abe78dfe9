#include "settings/keys.h"

#include <fmt/format.h>

#include <array>

#include "text/unicode.h"

namespace zembrova {
namespace {

// The stores, one per kind of member. Each takes the value in the type its key's sources give
// (file types and option members agree: text, int64, uint32 read into int64, bool).
template <std::string ClientConfig::*member>
tl::expected<void, std::string> store_text(ClientConfig& config, const SettingValue& value,
                                           std::string_view) {
  config.*member = std::get<std::string>(value);
  return {};
}

template <std::optional<std::string> ClientConfig::*member>
tl::expected<void, std::string> store_optional_text(ClientConfig& config, const SettingValue& value,
                                                    std::string_view) {
  config.*member = std::get<std::string>(value);
  return {};
}

tl::expected<void, std::string> store_graph_id(ClientConfig& config, const SettingValue& value,
                                               std::string_view) {
  config.graph_id = static_cast<std::uint32_t>(std::get<std::int64_t>(value));
  return {};
}

tl::expected<void, std::string> store_batch_size(ClientConfig& config, const SettingValue& value,
                                                 std::string_view) {
  config.batch_size = std::get<std::int64_t>(value);
  return {};
}

tl::expected<void, std::string> store_connect_timeout(ClientConfig& config,
                                                      const SettingValue& value, std::string_view) {
  config.connect_timeout = static_cast<std::uint32_t>(std::get<std::int64_t>(value));
  return {};
}

// A format name in any case of its letters; a wrong one is named with where it came from:
//   invalid output_format "xml" (accepted values: table, csv, tsv, jsonl, vertical)
tl::expected<void, std::string> store_output_format(ClientConfig& config, const SettingValue& value,
                                                    std::string_view origin_name) {
  const std::string& name = std::get<std::string>(value);
  const std::optional<output::Format> format = output::format_named(name);
  if (!format) {
    return tl::unexpected(fmt::format("invalid {} {} (accepted values: {})", origin_name,
                                      text::debug_quote(name), output::kFormatNames));
  }
  config.output.format = *format;
  return {};
}

tl::expected<void, std::string> store_pager(ClientConfig& config, const SettingValue& value,
                                            std::string_view) {
  config.output.pager = std::get<std::string>(value);
  return {};
}

tl::expected<void, std::string> store_tls_switch(ClientConfig& config, const SettingValue& value,
                                                 std::string_view) {
  config.tls.enabled = std::get<bool>(value);
  return {};
}

template <std::optional<std::string> TlsSettings::*member>
tl::expected<void, std::string> store_tls_text(ClientConfig& config, const SettingValue& value,
                                               std::string_view) {
  config.tls.*member = std::get<std::string>(value);
  return {};
}

using F = FileType;
constexpr BadValue kUnusable = BadValue::kUnusableFile;
constexpr BadValue kStops = BadValue::kStopsTheRun;

// clang-format off
constexpr std::array kKeyRules = {
  // setting, file key, variable, empty variable counts, option, option member, file type,
  // bad file value, required, for login, store
  KeyRule{Setting::kUser, "user", nullptr, false, "user", &ClientArgs::user,
          F::kText, kUnusable, true, true, &store_text<&ClientConfig::user>},
  KeyRule{Setting::kPassword, "password", "ZEMBROVA_PASSWORD", true, "password",
          &ClientArgs::password, F::kText, kUnusable, true, true,
          &store_text<&ClientConfig::password>},
  KeyRule{Setting::kEndpoint, "endpoint", nullptr, false, "endpoint", &ClientArgs::endpoint,
          F::kText, kUnusable, true, true, &store_text<&ClientConfig::endpoint>},
  KeyRule{Setting::kGraphId, "graph_id", nullptr, false, "graph-id", &ClientArgs::graph_id,
          F::kUnsigned32, kUnusable, false, false, &store_graph_id},
  KeyRule{Setting::kGraphName, "graph_name", nullptr, false, "graph-name",
          &ClientArgs::graph_name, F::kText, kUnusable, false, false,
          &store_optional_text<&ClientConfig::graph_name>},
  KeyRule{Setting::kBatchSize, "batch_size", nullptr, false, "batch-size",
          &ClientArgs::batch_size, F::kInteger, kUnusable, true, false, &store_batch_size},
  KeyRule{Setting::kConnectTimeout, "connect_timeout", nullptr, false, "connect-timeout",
          &ClientArgs::connect_timeout, F::kUnsigned32, kUnusable, false, false,
          &store_connect_timeout},
  KeyRule{Setting::kMagicKey, "magic_key", nullptr, false, "", {}, F::kText, kUnusable, false,
          false, &store_optional_text<&ClientConfig::magic_key>},
  KeyRule{Setting::kOutputFormat, "output_format", "ZEMBROVA_OUTPUT_FORMAT", false, "", {},
          F::kAsWritten, kUnusable, false, false, &store_output_format},
  KeyRule{Setting::kPager, "pager", "ZEMBROVA_PAGER", false, "", {}, F::kText, kUnusable, false,
          false, &store_pager},
  KeyRule{Setting::kTls, "tls", nullptr, false, "", {}, F::kBoolean, kStops, false, false,
          &store_tls_switch},
  KeyRule{Setting::kTls, "tls_ca_file", nullptr, false, "", {}, F::kNonEmptyText, kStops, false,
          false, &store_tls_text<&TlsSettings::ca_file>},
  KeyRule{Setting::kTls, "tls_cert_file", nullptr, false, "", {}, F::kNonEmptyText, kStops,
          false, false, &store_tls_text<&TlsSettings::cert_file>},
  KeyRule{Setting::kTls, "tls_key_file", nullptr, false, "", {}, F::kNonEmptyText, kStops, false,
          false, &store_tls_text<&TlsSettings::key_file>},
  KeyRule{Setting::kTls, "tls_server_name", nullptr, false, "", {}, F::kNonEmptyText, kStops,
          false, false, &store_tls_text<&TlsSettings::server_name>},
};
// clang-format on

// The first rule of each setting stands at the setting's place, so that key_rule finds it there.
constexpr bool rules_in_setting_order() {
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    if (kKeyRules[i].setting != static_cast<Setting>(i)) return false;
  }
  return true;
}
static_assert(rules_in_setting_order());

}  // namespace

std::span<const KeyRule> key_rules() { return kKeyRules; }

const KeyRule& key_rule(Setting setting) { return kKeyRules[static_cast<std::size_t>(setting)]; }

std::string_view type_reason(FileType type) {
  switch (type) {
    case FileType::kText:
      return "must be a string";
    case FileType::kNonEmptyText:
      return "must be a non-empty string";
    case FileType::kInteger:
      return "must be an integer";
    case FileType::kUnsigned32:
      return "must be an integer in 0..=4294967295";
    case FileType::kBoolean:
      return "must be true or false";
    case FileType::kAsWritten:
      break;
  }
  return "";
}

std::optional<SettingValue> option_value(const ClientArgs& options, const KeyRule& key) {
  return std::visit(
      [&options](auto member) -> std::optional<SettingValue> {
        if constexpr (std::is_same_v<decltype(member), std::monostate>) {
          return std::nullopt;
        } else {
          const auto& given = options.*member;
          if (!given) return std::nullopt;
          if constexpr (std::is_same_v<std::decay_t<decltype(*given)>, std::string>) {
            return SettingValue(*given);
          } else {
            return SettingValue(static_cast<std::int64_t>(*given));
          }
        }
      },
      key.option_member);
}

}  // namespace zembrova
