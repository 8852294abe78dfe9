/*
 * Ties each setting to the places its value may come from and to the function that writes it into
 * a ClientConfig. One table holds, per key, the file key, variable, option, expected type and
 * store. A value travels as a SettingValue: option_value makes one from the parsed options, and
 * the rule's store unpacks it, then sets the member or returns an error text. Stores write over
 * what is there, so of two sources for one key the one applied last wins.
 */
#include "settings/keys.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "settings/params.h"
#include "text/switch_word.h"
#include "text/unicode.h"

namespace zembrova {
namespace {

// The stores, one per kind of member. Each takes the value in the type its key's sources give
// (file types and option members agree: text, int64, uint32 read into int64, bool).
template <std::string ClientConfig::*member>
tl::expected<void, std::string> store_text(ClientConfig& config, const SettingValue& value,
                                           const Origin&) {
  // std::get throws when the value holds another type, so a rule may use this store only if its
  // file type, variable and option all give text.
  config.*member = std::get<std::string>(value);
  return {};
}

template <std::optional<std::string> ClientConfig::*member>
tl::expected<void, std::string> store_optional_text(ClientConfig& config, const SettingValue& value,
                                                    const Origin&) {
  // Assigning makes the optional present even for empty text, so "" is stored as a given value,
  // not as an absent one.
  config.*member = std::get<std::string>(value);
  return {};
}

tl::expected<void, std::string> store_graph_id(ClientConfig& config, const SettingValue& value,
                                               const Origin&) {
  // The value must already lie in 0..=4294967295, the range of the rule's kUnsigned32: the cast
  // keeps the low 32 bits, so 4294967296 would become 0.
  config.graph_id = static_cast<std::uint32_t>(std::get<std::int64_t>(value));
  return {};
}

tl::expected<void, std::string> store_batch_size(ClientConfig& config, const SettingValue& value,
                                                 const Origin&) {
  config.batch_size = std::get<std::int64_t>(value);
  return {};
}

tl::expected<void, std::string> store_connect_timeout(ClientConfig& config,
                                                      const SettingValue& value, const Origin&) {
  // Same precondition as in store_graph_id; a 0 is stored as 0, not replaced by the default.
  config.connect_timeout = static_cast<std::uint32_t>(std::get<std::int64_t>(value));
  return {};
}

// A format name in any case of its letters; a wrong one is named with where it came from:
//   invalid output_format "xml" (accepted values: table, csv, tsv, jsonl, vertical, dot, graphml,
//   boxart)
tl::expected<void, std::string> store_output_format(ClientConfig& config, const SettingValue& value,
                                                    const Origin& origin) {
  const std::string& name = std::get<std::string>(value);
  const std::optional<format::Format> format = format::format_named(name);
  if (!format) {
    return tl::unexpected(fmt::format("invalid {} {} (accepted values: {})", origin.name,
                                      text::debug_quote(name), format::kFormatNames));
  }
  config.output.format = *format;
  return {};
}

tl::expected<void, std::string> store_pager(ClientConfig& config, const SettingValue& value,
                                            const Origin&) {
  config.output.pager = std::get<std::string>(value);
  return {};
}

// A view name in any case of its letters; a wrong one is named with where it came from:
//   invalid ZEMBROVA_GRAPH_VIEW "big" (accepted values: auto, image, text, off)
tl::expected<void, std::string> store_graph_view(ClientConfig& config, const SettingValue& value,
                                                 const Origin& origin) {
  // The error message lists kGraphViewNames, a separate text, so a view added here has to be added
  // there too.
  static constexpr std::pair<std::string_view, GraphView> kViews[] = {{"auto", GraphView::kAuto},
                                                                      {"image", GraphView::kImage},
                                                                      {"text", GraphView::kText},
                                                                      {"off", GraphView::kOff}};
  const std::string& name = std::get<std::string>(value);
  for (const auto& [view_name, view] : kViews) {
    if (text::equal_ignoring_ascii_case(name, view_name)) {
      config.graph_view = view;
      return {};
    }
  }
  return tl::unexpected(fmt::format("invalid {} {} (accepted values: {})", origin.name,
                                    text::debug_quote(name), kGraphViewNames));
}

tl::expected<void, std::string> store_tls_switch(ClientConfig& config, const SettingValue& value,
                                                 const Origin&) {
  // Unlike store_switch this takes no switch words: std::get<bool> throws for a string.
  config.tls.enabled = std::get<bool>(value);
  return {};
}

template <std::optional<std::string> TlsSettings::*member>
tl::expected<void, std::string> store_tls_text(ClientConfig& config, const SettingValue& value,
                                               const Origin&) {
  // Nothing here acts on the rule's relative_to_file: a path is stored as it arrives, so any
  // adjustment has to come before this call.
  config.tls.*member = std::get<std::string>(value);
  return {};
}

// A list of endpoints: the file's array, or a variable's text cut at commas.
tl::expected<void, std::string> store_endpoints(ClientConfig& config, const SettingValue& value,
                                                const Origin& origin) {
  std::vector<std::string> endpoints;
  if (const auto* list = std::get_if<std::vector<std::string>>(&value)) {
    endpoints = *list;
  } else {
    const std::string_view text = std::get<std::string>(value);
    // The bound is <= so that a trailing comma still yields its empty last piece. "a, b" gives "a"
    // (start 0, comma 1) and "b" (start 2, comma 4, the size), then start is 5 and the loop ends;
    // "a," gives "a" and "", and empty text gives one "".
    for (std::size_t start = 0; start <= text.size();) {
      // After the last comma find returns npos; min turns it into the text's size, since npos + 1
      // would wrap to 0 and start the loop over.
      const std::size_t comma = std::min(text.find(',', start), text.size());
      endpoints.emplace_back(text::trim(text.substr(start, comma - start)));
      start = comma + 1;
    }
    // One empty piece refuses the whole text before config is touched, so "a,,b" leaves the
    // endpoints stored earlier in place.
    for (const std::string& endpoint : endpoints) {
      if (endpoint.empty()) {
        return tl::unexpected(fmt::format("invalid {} {} (endpoints separated by commas)",
                                          origin.describe(), text::debug_quote(text)));
      }
    }
  }
  // front needs at least one entry: the text branch has one by now, and a file's list must arrive
  // non-empty, as kTextList demands. Both members are replaced together: "a,b,c" gives endpoint
  // "a" with fallbacks "b" and "c", and a single entry clears earlier fallbacks.
  config.endpoint = endpoints.front();
  config.fallback_endpoints.assign(endpoints.begin() + 1, endpoints.end());
  return {};
}

// A switch: the file's boolean, or a switch word (text/switch_word.h), named like the format:
//   invalid ZEMBROVA_INTERACTIVE_EXTRAS "maybe" (accepted values: 1, true, on, yes, 0, ...)
template <bool ClientConfig::*member>
tl::expected<void, std::string> store_switch(ClientConfig& config, const SettingValue& value,
                                             const Origin& origin) {
  if (const bool* flag = std::get_if<bool>(&value)) {
    config.*member = *flag;
    return {};
  }
  const std::string& word = std::get<std::string>(value);
  const std::optional<bool> on = text::switch_word(word);
  // Tests for an unknown word, not for "off": a word that means off gives an optional holding
  // false, which passes.
  if (!on) {
    return tl::unexpected(fmt::format("invalid {} {} (accepted values: {})", origin.name,
                                      text::debug_quote(word), text::kSwitchWords));
  }
  config.*member = *on;
  return {};
}

// The statement parameters of one source, over those already stored. Each is named by its own
// origin: the variable ZEMBROVA_PARAM_NAME, or the key params.NAME in the file.
tl::expected<void, std::string> store_params(ClientConfig& config, const SettingValue& value,
                                             const Origin& origin) {
  for (const auto& [name, text] : std::get<NamedTexts>(value)) {
    Origin each = origin;
    // Extends a copy, so that one parameter's name does not carry over to the next. "params" needs
    // a dot, giving "params.limit", while "ZEMBROVA_PARAM_" already ends in its separator.
    each.name += origin.source == Origin::Source::kFile ? "." + name : name;
    // The first refused parameter ends the loop, and those set before it stay in config.params.
    // The message leads with describe(), so for a file key it also names the file and any profile.
    if (auto set = set_param(config.params, name, text, each); !set) {
      return tl::unexpected(each.describe() + ": " + set.error());
    }
  }
  return {};
}

using F = FileType;
constexpr BadValue kByOrigin = BadValue::kNamedByOrigin;

// The first kSettingCount entries follow the order of Setting, one each, because key_rule uses the
// enum value as index. Further keys of a setting come after them: "tls" stands at index 19 and the
// four tls_ text keys at 20 to 23. A new setting therefore goes in at its enum position, ahead of
// those four. The store has to accept the type that the key's sources deliver; the compiler does
// not check that match.
constexpr std::array kKeyRules = {
    KeyRule{.setting = Setting::kUser,
            .file_key = "user",
            .variable = "ZEMBROVA_USER",
            .option = "user",
            .option_member = &ClientArgs::user,
            .required = true,
            .for_login = true,
            .store = &store_text<&ClientConfig::user>},
    KeyRule{.setting = Setting::kPassword,
            .file_key = "password",
            .variable = "ZEMBROVA_PASSWORD",
            .empty_variable_counts = true,
            .option = "password",
            .option_member = &ClientArgs::password,
            .required = true,
            .for_login = true,
            .store = &store_text<&ClientConfig::password>},
    KeyRule{.setting = Setting::kEndpoint,
            .file_key = "endpoint",
            .variable = "ZEMBROVA_ENDPOINT",
            .option = "endpoint",
            .option_member = &ClientArgs::endpoint,
            .required = true,
            .for_login = true,
            .store = &store_text<&ClientConfig::endpoint>},
    KeyRule{.setting = Setting::kGraphId,
            .file_key = "graph_id",
            .option = "graph-id",
            .option_member = &ClientArgs::graph_id,
            .file_type = F::kUnsigned32,
            .store = &store_graph_id},
    KeyRule{.setting = Setting::kGraphName,
            .file_key = "graph_name",
            .option = "graph-name",
            .option_member = &ClientArgs::graph_name,
            .store = &store_optional_text<&ClientConfig::graph_name>},
    KeyRule{.setting = Setting::kBatchSize,
            .file_key = "batch_size",
            .option = "batch-size",
            .option_member = &ClientArgs::batch_size,
            .file_type = F::kInteger,
            .required = true,
            .store = &store_batch_size},
    KeyRule{.setting = Setting::kConnectTimeout,
            .file_key = "connect_timeout",
            .option = "connect-timeout",
            .option_member = &ClientArgs::connect_timeout,
            .file_type = F::kUnsigned32,
            .store = &store_connect_timeout},
    KeyRule{.setting = Setting::kMagicKey,
            .file_key = "magic_key",
            .store = &store_optional_text<&ClientConfig::magic_key>},
    KeyRule{.setting = Setting::kOutputFormat,
            .file_key = "output_format",
            .variable = "ZEMBROVA_OUTPUT_FORMAT",
            .file_type = F::kAsWritten,
            .store = &store_output_format},
    KeyRule{.setting = Setting::kPager,
            .file_key = "pager",
            .variable = "ZEMBROVA_PAGER",
            .store = &store_pager},
    KeyRule{.setting = Setting::kEndpoints,
            .file_key = "endpoints",
            .variable = "ZEMBROVA_ENDPOINTS",
            .file_type = F::kTextList,
            .bad_value = kByOrigin,
            .store = &store_endpoints},
    KeyRule{.setting = Setting::kPasswordPrompt,
            .file_key = "password_prompt",
            .variable = "ZEMBROVA_PASSWORD_PROMPT",
            .file_type = F::kBoolean,
            .bad_value = kByOrigin,
            .store = &store_switch<&ClientConfig::password_prompt>},
    KeyRule{.setting = Setting::kInteractiveExtras,
            .file_key = "interactive_extras",
            .variable = "ZEMBROVA_INTERACTIVE_EXTRAS",
            .file_type = F::kAsWritten,
            .store = &store_switch<&ClientConfig::interactive_extras>},
    KeyRule{.setting = Setting::kParams,
            .file_key = "params",
            .variable = "ZEMBROVA_PARAM_",
            .empty_variable_counts = true,
            .file_type = F::kTextTable,
            .bad_value = kByOrigin,
            .named_values = true,
            .store = &store_params},
    KeyRule{.setting = Setting::kTiming,
            .file_key = "timing",
            .variable = "ZEMBROVA_TIMING",
            .file_type = F::kAsWritten,
            .store = &store_switch<&ClientConfig::timing>},
    KeyRule{.setting = Setting::kProgress,
            .file_key = "progress",
            .variable = "ZEMBROVA_PROGRESS",
            .file_type = F::kAsWritten,
            .store = &store_switch<&ClientConfig::progress>},
    KeyRule{.setting = Setting::kGraphView,
            .file_key = "graph_view",
            .variable = "ZEMBROVA_GRAPH_VIEW",
            .file_type = F::kAsWritten,
            .store = &store_graph_view},
    KeyRule{.setting = Setting::kHighlight,
            .file_key = "highlight",
            .variable = "ZEMBROVA_HIGHLIGHT",
            .file_type = F::kAsWritten,
            .store = &store_switch<&ClientConfig::highlight>},
    KeyRule{.setting = Setting::kHints,
            .file_key = "hints",
            .variable = "ZEMBROVA_HINTS",
            .file_type = F::kAsWritten,
            .store = &store_switch<&ClientConfig::hints>},
    KeyRule{.setting = Setting::kTls,
            .file_key = "tls",
            .file_type = F::kBoolean,
            .store = &store_tls_switch},
    KeyRule{.setting = Setting::kTls,
            .file_key = "tls_ca_file",
            .file_type = F::kNonEmptyText,
            .relative_to_file = true,
            .store = &store_tls_text<&TlsSettings::ca_file>},
    KeyRule{.setting = Setting::kTls,
            .file_key = "tls_cert_file",
            .file_type = F::kNonEmptyText,
            .relative_to_file = true,
            .store = &store_tls_text<&TlsSettings::cert_file>},
    KeyRule{.setting = Setting::kTls,
            .file_key = "tls_key_file",
            .file_type = F::kNonEmptyText,
            .relative_to_file = true,
            .store = &store_tls_text<&TlsSettings::key_file>},
    KeyRule{.setting = Setting::kTls,
            .file_key = "tls_server_name",
            .file_type = F::kNonEmptyText,
            .store = &store_tls_text<&TlsSettings::server_name>},
};

// The first rule of each setting stands at the setting's place, so that key_rule finds it there.
constexpr bool rules_in_setting_order() {
  // Entries past kSettingCount are not compared, so the extra TLS keys may stand in any order. A
  // table shorter than that would be indexed past its end, which a constant expression rejects at
  // compile time.
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    if (kKeyRules[i].setting != static_cast<Setting>(i)) return false;
  }
  return true;
}
// Stops the build when an entry is out of place: with timing and progress swapped, index 14 would
// hold kProgress and key_rule would return the wrong rule.
static_assert(rules_in_setting_order());

}  // namespace

// The span refers to a table that lives as long as the program, so callers may keep it and
// references into it.
std::span<const KeyRule> key_rules() { return kKeyRules; }

// For kTls this is the rule of the "tls" switch; the other TLS keys are reached through key_rules.
// The index is not checked, so setting has to be a declared enumerator.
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
    case FileType::kTextList:
      return "must be a non-empty list of non-empty strings";
    case FileType::kTextTable:
      return "must be a table of strings, integers, floats and booleans";
    case FileType::kAsWritten:
      // There is no fixed reason for this type: stores such as store_output_format and
      // store_graph_view word their own errors. Callers have to expect the empty text.
      break;
  }
  return "";
}

std::optional<SettingValue> option_value(const ClientArgs& options, const KeyRule& key) {
  // option_member holds a pointer to a ClientArgs member, or monostate for a key without an
  // option, such as magic_key. The lambda is compiled for each alternative, and if constexpr is
  // needed because options.*member would not compile for monostate.
  return std::visit(
      [&options](auto member) -> std::optional<SettingValue> {
        if constexpr (std::is_same_v<decltype(member), std::monostate>) {
          return std::nullopt;
        } else {
          const auto& given = options.*member;
          // Tests whether the option was given, not what it holds, so an empty text or a 0 counts
          // as a value. An option left out and a key without one both return nothing.
          if (!given) return std::nullopt;
          if constexpr (std::is_same_v<std::decay_t<decltype(*given)>, std::string>) {
            return SettingValue(*given);
          } else {
            // Numbers are widened to the one integer type the stores unpack: a 32-bit graph id of
            // 4294967295 fits without loss, and store_graph_id narrows it back.
            return SettingValue(static_cast<std::int64_t>(*given));
          }
        }
      },
      key.option_member);
}

}  // namespace zembrova
