#include "settings/resolve.h"

#include <utility>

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
        if (auto stored = rule.store(above_file, given->value, given->origin.name); !stored) {
          return tl::unexpected(stop(stored.error()));
        }
      }
    }
    tl::expected<std::optional<TlsSettings>, std::string> tls = file_tls();
    if (!tls) return tl::unexpected(stop("Configuration error: " + tls.error()));
    const bool usable = file_usable();
    if (!usable && !login_given()) {
      // In the data-only formats standard output is kept for result rows.
      return tl::unexpected(StartupEnding{std::string(kConfigMessage) + "\n",
                                          output::data_only(above_file.output.format)
                                              ? StartupEnding::Stream::kStderr
                                              : StartupEnding::Stream::kStdout,
                                          0});
    }

    ClientConfig config;
    for (const KeyRule& rule : key_rules()) {
      if (is_tls(rule)) continue;
      std::optional<Candidate> chosen = above_file_value(rule);
      if (!chosen && usable) chosen = file_value(rule);
      if (!chosen) continue;
      if (auto stored = rule.store(config, chosen->value, chosen->origin.name); !stored) {
        return tl::unexpected(stop(stored.error()));
      }
      config.origins[static_cast<std::size_t>(rule.setting)] = std::move(chosen->origin);
    }
    if (*tls) config.tls = std::move(**tls);
    if (file_holds_tls()) {
      config.origins[static_cast<std::size_t>(Setting::kTls)] = {Origin::Source::kFile, "tls"};
    }
    return config;
  }

 private:
  // The pair is checked on what the user gave for this run, before any file counts.
  std::optional<StartupEnding> validate_login_pair() const {
    const bool user = option_value(in_.options, key_rule(Setting::kUser)).has_value();
    const bool password_option =
        option_value(in_.options, key_rule(Setting::kPassword)).has_value();
    if (user && !above_file_value(key_rule(Setting::kPassword))) {
      return stop("Validation error: Password is required when providing a user.");
    }
    if (password_option && !user) {
      return stop("Validation error: User is required when providing a password.");
    }
    return std::nullopt;
  }

  std::optional<Candidate> variable_value(const KeyRule& rule) const {
    if (rule.variable == nullptr) return std::nullopt;
    const auto found = in_.environment.find(rule.variable);
    if (found == in_.environment.end()) return std::nullopt;
    if (found->second.empty() && !rule.empty_variable_counts) return std::nullopt;
    return Candidate{found->second, {Origin::Source::kEnvironment, rule.variable}};
  }

  std::optional<Candidate> above_file_value(const KeyRule& rule) const {
    if (std::optional<SettingValue> given = option_value(in_.options, rule)) {
      return Candidate{std::move(*given),
                       {Origin::Source::kOption, "--" + std::string(rule.option)}};
    }
    return variable_value(rule);
  }

  std::optional<Candidate> file_value(const KeyRule& rule) const {
    if (!in_.file) return std::nullopt;
    const SettingsFile::Entry& entry = in_.file->entry(index_of(rule));
    if (!entry || !*entry) return std::nullopt;
    return Candidate{**entry, {Origin::Source::kFile, std::string(rule.file_key)}};
  }

  bool file_usable() const {
    if (!in_.file) return false;
    for (const KeyRule& rule : key_rules()) {
      const SettingsFile::Entry& entry = in_.file->entry(index_of(rule));
      if (entry && !*entry && rule.bad_value == BadValue::kUnusableFile) return false;
      if (rule.required && !entry && !variable_value(rule)) return false;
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

  bool login_given() const {
    for (const KeyRule& rule : key_rules()) {
      if (rule.for_login && !above_file_value(rule)) return false;
    }
    return true;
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
      const SettingsFile::Entry& entry = in_.file->entry(index_of(rule));
      if (!entry) continue;
      if (!*entry) return fault(std::string(rule.file_key) + " " + entry->error());
      if (rule.file_type == FileType::kBoolean) {
        tls_switch = std::get<bool>(**entry);
      } else if (tls_switch == false) {
        return fault(std::string(rule.file_key) + " is given but tls is false");
      }
      (void)rule.store(scratch, **entry, rule.file_key);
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

tl::expected<void, StartupEnding> ClientArgs::use_arg_init_config() const {
  tl::expected<ClientConfig, StartupEnding> config = resolve_settings(gather_settings(*this));
  if (!config) return tl::unexpected(std::move(config.error()));
  ClientConfig::set_instance(std::move(*config));
  return {};
}

}  // namespace zembrova
