#include "settings/resolve.h"

#include <utility>

#include "text/control_chars.h"
#include "text/switch_word.h"

namespace zembrova {
namespace {

constexpr std::string_view kConfigMessage =
    "Please config parameters in config/client_config.toml, or type -h for command line options";

// A setting's value with where it came from.
struct Candidate {
  SettingValue value;
  Origin origin;
};

std::size_t index_of(const KeyRule& rule) { return &rule - key_rules().data(); }

bool is_tls(const KeyRule& rule) { return rule.setting == Setting::kTls; }

StartupEnding stop(std::string text, int status = 1) {
  return StartupEnding{std::move(text) + "\n", StartupEnding::Stream::kStderr, status};
}

// Reads the sources of the run; the file only through the key table's entries.
class Resolver {
 public:
  explicit Resolver(const SettingsInputs& inputs) : in_(inputs) {}

  tl::expected<ClientConfig, StartupEnding> run() {
    if (std::optional<StartupEnding> refused = validate_login_pair()) {
      return tl::unexpected(std::move(*refused));
    }
    ClientConfig above_file;  // what the options and variables give, checked on their own
    for (const KeyRule& rule : key_rules()) {
      if (std::optional<Candidate> given = above_file_value(rule)) {
        if (auto stored = rule.store(above_file, given->value, given->origin); !stored) {
          return tl::unexpected(stop(stored.error()));
        }
      }
    }
    if (std::optional<std::string> fault = file_fault()) {
      return tl::unexpected(stop("Configuration error: " + *fault));
    }
    tl::expected<std::optional<TlsSettings>, std::string> tls = file_tls();
    if (!tls) return tl::unexpected(stop("Configuration error: " + tls.error()));
    if (!in_.file && !login_given()) {
      // In the data-only formats standard output is kept for result rows.
      return tl::unexpected(StartupEnding{std::string(kConfigMessage) + "\n",
                                          format::data_only(above_file.output.format)
                                              ? StartupEnding::Stream::kStderr
                                              : StartupEnding::Stream::kStdout,
                                          0});
    }
    if (std::optional<std::string> missing = missing_key()) {
      return tl::unexpected(stop("Configuration error: " + *missing));
    }

    ClientConfig config;
    for (const KeyRule& rule : key_rules()) {
      if (is_tls(rule)) continue;
      if (rule.named_values) {
        if (auto stored = store_each_source(config, rule); !stored) {
          return tl::unexpected(stop(stored.error()));
        }
        continue;
      }
      std::optional<Candidate> chosen = above_file_value(rule);
      if (!chosen) chosen = file_value(rule);
      if (!chosen || outranked(rule, *chosen)) continue;
      if (auto stored = rule.store(config, chosen->value, chosen->origin); !stored) {
        return tl::unexpected(stop(stored.error()));
      }
      // A list of endpoints gives the endpoint too.
      if (rule.setting == Setting::kEndpoints) {
        config.origins[static_cast<std::size_t>(Setting::kEndpoint)] = chosen->origin;
      }
      config.origins[static_cast<std::size_t>(rule.setting)] = std::move(chosen->origin);
    }
    if (*tls) config.tls = std::move(**tls);
    if (file_holds_tls()) {
      config.origins[static_cast<std::size_t>(Setting::kTls)] =
          file_origin(key_rule(Setting::kTls));
    }
    return config;
  }

 private:
  // The pair is checked on what the user gave for this run: a user given by an option (or by
  // ZEMBROVA_USER, which a file's password satisfies too) needs a password that the run gives,
  // or the prompt; a password option needs a user given so. A source that cannot be read might
  // give the password (the file) or ask for it (the prompt's word): its fault is reported next.
  std::optional<StartupEnding> validate_login_pair() const {
    const KeyRule& password = key_rule(Setting::kPassword);
    const bool user_option = option_value(in_.options, key_rule(Setting::kUser)).has_value();
    const bool user_variable = variable_value(key_rule(Setting::kUser)).has_value();
    const bool password_given =
        above_file_value(password).has_value() || prompt_asked().value_or(true);
    const bool file_password = in_.file_error || (in_.file && in_.file->entry(index_of(password)));
    if ((user_option || user_variable) && !password_given && (user_option || !file_password)) {
      return stop("Validation error: Password is required when providing a user.");
    }
    if (option_value(in_.options, password) && !user_option && !user_variable) {
      return stop("Validation error: User is required when providing a password.");
    }
    return std::nullopt;
  }

  // Whether a source asks for the password prompt, or nothing when its value is not a switch
  // (reported with the other values).
  std::optional<bool> prompt_asked() const {
    const KeyRule& rule = key_rule(Setting::kPasswordPrompt);
    if (std::optional<Candidate> given = variable_value(rule)) {
      return text::switch_word(std::get<std::string>(given->value));
    }
    if (!in_.file) return false;
    const std::optional<SettingsFile::Entry>& entry = in_.file->entry(index_of(rule));
    if (!entry) return false;
    if (!entry->value) return std::nullopt;
    return std::get<bool>(*entry->value);
  }

  std::optional<Candidate> variable_value(const KeyRule& rule) const {
    if (rule.variable == nullptr) return std::nullopt;
    if (rule.named_values) return prefixed_variables(rule);
    const auto found = in_.environment.find(rule.variable);
    if (found == in_.environment.end()) return std::nullopt;
    if (found->second.empty() && !rule.empty_variable_counts) return std::nullopt;
    return Candidate{found->second, {Origin::Source::kEnvironment, rule.variable, "", ""}};
  }

  // The named texts of the variables that start with the rule's prefix, named by what follows it;
  // the origin names the prefix (the rule's store names each variable).
  std::optional<Candidate> prefixed_variables(const KeyRule& rule) const {
    const std::string_view prefix = rule.variable;
    NamedTexts texts;
    for (auto found = in_.environment.lower_bound(prefix);
         found != in_.environment.end() && found->first.starts_with(prefix); ++found) {
      texts.emplace_back(found->first.substr(prefix.size()), found->second);
    }
    if (texts.empty()) return std::nullopt;
    return Candidate{std::move(texts), {Origin::Source::kEnvironment, rule.variable, "", ""}};
  }

  std::optional<Candidate> above_file_value(const KeyRule& rule) const {
    if (std::optional<SettingValue> given = option_value(in_.options, rule)) {
      return Candidate{std::move(*given),
                       {Origin::Source::kOption, "--" + std::string(rule.option), "", ""}};
    }
    return variable_value(rule);
  }

  Origin file_origin(const KeyRule& rule) const {
    const std::optional<SettingsFile::Entry>& entry = in_.file->entry(index_of(rule));
    const bool from_profile = entry && entry->from_profile;
    return {Origin::Source::kFile, std::string(rule.file_key), in_.file->path,
            from_profile ? in_.file->profile : ""};
  }

  std::optional<Candidate> file_value(const KeyRule& rule) const {
    if (!in_.file) return std::nullopt;
    const std::optional<SettingsFile::Entry>& entry = in_.file->entry(index_of(rule));
    if (!entry || !entry->value) return std::nullopt;
    return Candidate{*entry->value, file_origin(rule)};
  }

  // A set of named values from every source that gives it, the file first, the others over it;
  // the setting's origin is the highest of them.
  tl::expected<void, std::string> store_each_source(ClientConfig& config,
                                                    const KeyRule& rule) const {
    for (std::optional<Candidate> given : {file_value(rule), above_file_value(rule)}) {
      if (!given) continue;
      if (auto stored = rule.store(config, given->value, given->origin); !stored) return stored;
      config.origins[static_cast<std::size_t>(rule.setting)] = std::move(given->origin);
    }
    return {};
  }

  // One endpoint or a list of them: the one from the higher source counts, the single endpoint
  // when both come from the same one (a file holds only one of them).
  bool outranked(const KeyRule& rule, const Candidate& chosen) const {
    const auto rival_of = [this](Setting setting) {
      const KeyRule& rival = key_rule(setting);
      std::optional<Candidate> given = above_file_value(rival);
      if (!given) given = file_value(rival);
      return given ? given->origin.source : Origin::Source::kDefault;
    };
    if (rule.setting == Setting::kEndpoint) {
      return rival_of(Setting::kEndpoints) > chosen.origin.source;
    }
    if (rule.setting == Setting::kEndpoints) {
      return rival_of(Setting::kEndpoint) >= chosen.origin.source;
    }
    return false;
  }

  // What makes the run stop whatever the file's use: a file that cannot be read, a profile asked
  // for that the file does not hold, endpoint and endpoints side by side, a value of the wrong
  // type (but those of the TLS keys, which file_tls reports).
  std::optional<std::string> file_fault() const {
    if (in_.file_error) return in_.file_path + ": " + *in_.file_error;
    const auto profile = in_.environment.find(kProfileVariable);
    if (profile != in_.environment.end() && !profile->second.empty()) {
      // The names may hold anything: the line shows their control characters rather than let the
      // terminal obey them.
      std::string wanted = profile->second;
      text::make_visible(wanted, 0);
      if (!in_.file) {
        return in_.file_path + ": no profile " + wanted +
               " (ZEMBROVA_PROFILE): the file could not be read";
      }
      if (in_.file->profile.empty()) {
        std::string held;
        for (const std::string& name : in_.file->profiles) {
          held += held.empty() ? "" : ", ";
          text::append_visible(held, name);
        }
        return in_.file->path + ": no profile " + wanted + " (ZEMBROVA_PROFILE); " +
               (held.empty() ? "the file holds no profiles" : "its profiles: " + held);
      }
    }
    if (!in_.file) return std::nullopt;
    if (in_.file->fault) return *in_.file->fault;
    for (const KeyRule& rule : key_rules()) {
      if (is_tls(rule)) continue;
      const std::optional<SettingsFile::Entry>& entry = in_.file->entry(index_of(rule));
      if (!entry || entry->value) continue;
      if (rule.bad_value == BadValue::kNamedByOrigin) {
        return file_origin(rule).describe() + " " + entry->value.error();
      }
      return in_.file->path + ": " + key_in_file(rule) + " " + entry->value.error();
    }
    return std::nullopt;
  }

  // The file's key, with its profile when it was read from one: "batch_size", "profile prod:
  // tls_ca_file".
  std::string key_in_file(const KeyRule& rule) const {
    const std::optional<SettingsFile::Entry>& entry = in_.file->entry(index_of(rule));
    return entry && entry->from_profile
               ? "profile " + in_.file->profile + ": " + std::string(rule.file_key)
               : std::string(rule.file_key);
  }

  // A file that the login comes from, the options and variables not giving all of it, must hold
  // every required key that they do not give: "<path>: batch_size is required".
  std::optional<std::string> missing_key() const {
    if (!in_.file || login_given()) return std::nullopt;
    for (const KeyRule& rule : key_rules()) {
      if (rule.required && !in_.file->entry(index_of(rule)) && !above_file_value(rule) &&
          !given_otherwise(rule.setting)) {
        return in_.file->path + ": " + std::string(rule.file_key) + " is required";
      }
    }
    return std::nullopt;
  }

  // A required setting that another one stands for: the endpoint by a list of endpoints, the
  // password by the prompt.
  bool given_otherwise(Setting setting) const {
    if (setting == Setting::kEndpoint) {
      const KeyRule& list = key_rule(Setting::kEndpoints);
      return above_file_value(list) || (in_.file && in_.file->entry(index_of(list)));
    }
    return setting == Setting::kPassword && prompt_asked().value_or(false);
  }

  bool login_given() const {
    for (const KeyRule& rule : key_rules()) {
      if (!rule.for_login || above_file_value(rule)) continue;
      if (rule.setting == Setting::kEndpoint && above_file_value(key_rule(Setting::kEndpoints))) {
        continue;
      }
      if (rule.setting == Setting::kPassword && prompt_asked().value_or(false)) continue;
      return false;
    }
    return true;
  }

  bool file_holds_tls() const {
    if (!in_.file) return false;
    for (const KeyRule& rule : key_rules()) {
      if (is_tls(rule) && in_.file->entry(index_of(rule))) return true;
    }
    return false;
  }

  // The TLS settings of a file that was read, nothing without one, or "<path>: <fault>". The
  // faults are reported in the order of the keys: the switch first, then for each other key its
  // type and whether it contradicts a false switch; the pair of certificate and key last.
  tl::expected<std::optional<TlsSettings>, std::string> file_tls() const {
    if (!in_.file) return std::nullopt;
    const auto fault = [this](std::string_view what) {
      return tl::unexpected(in_.file->path + ": " + std::string(what));
    };
    ClientConfig scratch;
    std::optional<bool> tls_switch;
    for (const KeyRule& rule : key_rules()) {
      if (!is_tls(rule)) continue;
      const std::optional<SettingsFile::Entry>& entry = in_.file->entry(index_of(rule));
      if (!entry) continue;
      const std::string key = key_in_file(rule);
      if (!entry->value) return fault(key + " " + entry->value.error());
      if (rule.file_type == FileType::kBoolean) {
        tls_switch = std::get<bool>(*entry->value);
      } else if (tls_switch == false) {
        return fault(key + " is given but tls is false");
      }
      (void)rule.store(scratch, *entry->value, file_origin(rule));
    }
    TlsSettings& tls = scratch.tls;
    if (tls.cert_file.has_value() != tls.key_file.has_value()) {
      return fault("tls_cert_file and tls_key_file go together");
    }
    tls.enabled = tls_switch.value_or(tls.ca_file || tls.cert_file || tls.server_name);
    return std::move(tls);
  }

  const SettingsInputs& in_;
};

}  // namespace

tl::expected<ClientConfig, StartupEnding> resolve_settings(const SettingsInputs& inputs) {
  return Resolver(inputs).run();
}

bool needs_password_prompt(const ClientConfig& config) {
  return config.password_prompt &&
         config.origin(Setting::kPassword).source == Origin::Source::kDefault;
}

tl::expected<void, StartupEnding> ClientArgs::use_arg_init_config(StartupTerminal& terminal) const {
  const SettingsInputs inputs = gather_settings(*this);
  for (const std::string& notice : inputs.notices) terminal.warn(notice);
  tl::expected<ClientConfig, StartupEnding> config = resolve_settings(inputs);
  if (!config) return tl::unexpected(std::move(config.error()));
  if (needs_password_prompt(*config)) {
    tl::expected<std::string, std::string> typed = terminal.ask_password(config->user);
    if (!typed) return tl::unexpected(stop(typed.error()));
    config->password = std::move(*typed);
  }
  ClientConfig::set_instance(std::move(*config));
  return {};
}

}  // namespace zembrova
