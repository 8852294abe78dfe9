#include "settings/resolve.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "settings/command_lines.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using Stream = StartupEnding::Stream;
using testing::joined;
using testing::parse;

// The configuration of a run with these options, the file they choose and only the variables
// given here.
tl::expected<ClientConfig, StartupEnding> resolved(const ClientArgs& args,
                                                   std::optional<std::string> password = {},
                                                   SettingsEnvironment environment = {}) {
  if (password) environment["ZEMBROVA_PASSWORD"] = *password;
  return resolve_settings(gather_settings(args, std::move(environment)));
}

class ResolveTest : public ::testing::Test {
 protected:
  std::string write(std::string_view name, std::string_view content) {
    return dir_.write_file(name, content).string();
  }
  testing::TempDir dir_;
  const std::string missing_ = (dir_.path() / "missing.toml").string();
  // The endings of a run.
  const StartupEnding no_password_{
      "Validation error: Password is required when providing a user.\n", Stream::kStderr, 1};
  const StartupEnding no_user_{"Validation error: User is required when providing a password.\n",
                               Stream::kStderr, 1};
  const StartupEnding configure_{
      "Please config parameters in config/client_config.toml, or type -h for command line "
      "options\n",
      Stream::kStdout, 0};
};

TEST_F(ResolveTest, EndingsBeforeAnyConfigurationIsStored) {
  const std::string complete =
      write("complete.toml", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n");
  const std::string no_batch =
      write("no_batch.toml", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\n");
  const std::string ini =
      write("settings.ini", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n");

  struct Case {
    std::vector<std::string_view> args;
    StartupEnding expected;
  };
  const std::vector<Case> cases = {
      // The pair is checked on the options alone, before any file is read.
      {{"-u", "a", "--config-path", complete}, no_password_},
      {{"-u", "a", "-e", "h:1", "--config-path", missing_}, no_password_},
      {{"-p", "x", "--config-path", complete}, no_user_},
      {{"--config-path", missing_}, configure_},
      {{"-u", "a", "-p", "b", "--config-path", missing_}, configure_},
      {{"-e", "h:1", "--config-path", missing_}, configure_},
      {{"-u", "a", "-p", "b", "--batch-size", "9", "--config-path", no_batch}, configure_},
      {{"-u", "a", "-p", "b", "--config-path", ini}, configure_},
  };
  for (const Case& c : cases) {
    tl::expected<ClientArgs, StartupEnding> args = parse(c.args);
    ASSERT_TRUE(args) << joined(c.args);
    tl::expected<ClientConfig, StartupEnding> config = resolved(*args);
    ASSERT_FALSE(config) << joined(c.args);
    EXPECT_EQ(config.error(), c.expected) << joined(c.args);
  }
}

TEST_F(ResolveTest, OptionsOverrideFileOverridesDefaults) {
  const std::string full = write("full.TOML",
                                 "user = 'file-user'\npassword = 'file-pw'\nendpoint = 'file:1'\n"
                                 "batch_size = 500\nconnect_timeout = 3\ngraph_id = 9\n"
                                 "graph_name = 'file-graph'\nmagic_key = 'k'\n");
  ClientConfig from_file;
  from_file.user = "file-user";
  from_file.password = "file-pw";
  from_file.endpoint = "file:1";
  from_file.batch_size = 500;
  from_file.connect_timeout = 3;
  from_file.graph_id = 9;
  from_file.graph_name = "file-graph";
  from_file.magic_key = "k";

  ClientConfig all_options = from_file;  // magic_key only ever comes from the file
  all_options.user = "u";
  all_options.password = "";
  all_options.endpoint = "e:2";
  all_options.batch_size = -5;
  all_options.connect_timeout = 0;
  all_options.graph_id = 0;
  all_options.graph_name = "g";

  ClientConfig defaults;
  defaults.user = "u";
  defaults.password = "p";
  defaults.endpoint = "e:2";
  ClientConfig defaults_with_graph = defaults;
  defaults_with_graph.graph_id = 0;
  ClientConfig batch_100 = from_file;
  batch_100.batch_size = 100;

  struct Case {
    std::vector<std::string_view> args;
    ClientConfig expected;
  };
  const std::vector<Case> cases = {
      {{"--config-path", full}, from_file},
      {{"--config-path", full, "--batch-size", "100"}, batch_100},
      {{"--config-path", full, "-u", "u", "--password=", "-e", "e:2", "--batch-size=-5",
        "--connect-timeout", "0", "--graph-id", "0", "--graph-name", "g"},
       all_options},
      // No usable file: the built-in defaults, as user, password and endpoint are all given.
      {{"-u", "u", "-p", "p", "-e", "e:2", "--config-path", missing_}, defaults},
      {{"-u", "u", "-p", "p", "-e", "e:2", "--graph-id", "0", "--config-path", missing_},
       defaults_with_graph},
  };
  for (const Case& c : cases) {
    tl::expected<ClientArgs, StartupEnding> args = parse(c.args);
    ASSERT_TRUE(args) << joined(c.args);
    tl::expected<ClientConfig, StartupEnding> config = resolved(*args);
    ASSERT_TRUE(config) << joined(c.args) << "\n" << config.error().text;
    EXPECT_EQ(*config, c.expected) << joined(c.args);
  }
}

// ZEMBROVA_PASSWORD stands for a missing password option.
TEST_F(ResolveTest, PasswordFromTheEnvironment) {
  const std::string complete =
      write("complete.toml",
            "user = 'file-user'\npassword = 'file-pw'\nendpoint = 'h:1'\nbatch_size = 5\n");
  const std::string no_password =
      write("no_password.toml", "user = 'file-user'\nendpoint = 'h:1'\nbatch_size = 5\n");
  using Password = tl::expected<std::string, StartupEnding>;
  struct Case {
    std::vector<std::string_view> args;
    std::optional<std::string> variable;
    Password expected;  // the configured password, or the ending
  };
  const std::vector<Case> cases = {
      // With a user and an endpoint, the variable makes the login complete without a file.
      {{"-u", "a", "-e", "h:1", "--config-path", missing_}, "env", "env"},
      {{"-u", "a", "--config-path", complete}, "env", "env"},
      {{"--config-path", complete}, "env", "env"},
      {{"-u", "a", "--config-path", complete}, "", ""},
      {{"-u", "a", "-p", "opt", "--config-path", complete}, "env", "opt"},
      {{"-u", "a", "--password=", "--config-path", complete}, "env", ""},
      {{"-p", "x", "--config-path", complete}, "env", tl::unexpected(no_user_)},
      {{"-u", "a", "--config-path", missing_}, "env", tl::unexpected(configure_)},
      // The variable completes a file without a password, as it overrides one with it.
      {{"--config-path", no_password}, "env", "env"},
      {{"--config-path", no_password}, "", ""},
      {{"-u", "a", "--config-path", no_password}, "env", "env"},
      {{"-u", "a", "-p", "opt", "--config-path", no_password}, "env", "opt"},
      // Unset: as without the variable.
      {{"-u", "a", "--config-path", complete}, std::nullopt, tl::unexpected(no_password_)},
      {{"-u", "a", "-e", "h:1", "--config-path", missing_},
       std::nullopt,
       tl::unexpected(no_password_)},
      {{"--config-path", complete}, std::nullopt, "file-pw"},
      {{"--config-path", no_password}, std::nullopt, tl::unexpected(configure_)},
      {{"-u", "a", "-p", "opt", "--config-path", no_password},
       std::nullopt,
       tl::unexpected(configure_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args) + " with " + c.variable.value_or("(unset)"));
    tl::expected<ClientArgs, StartupEnding> args = parse(c.args);
    ASSERT_TRUE(args);
    tl::expected<ClientConfig, StartupEnding> config = resolved(*args, c.variable);
    EXPECT_EQ(config.map([](const ClientConfig& read) { return read.password; }), c.expected);
  }
  // The rest of a file completed by the variable is read as ever.
  tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", no_password});
  ASSERT_TRUE(args);
  ClientConfig completed;
  completed.user = "file-user";
  completed.password = "env";
  completed.endpoint = "h:1";
  completed.batch_size = 5;
  EXPECT_EQ(resolved(*args, "env"), completed);
}

TEST_F(ResolveTest, TlsKeysOfTheFile) {
  const std::string tls_only = write("tls_only.toml", "tls_ca_file = 'ca.pem'\n");
  const std::string ill_typed = write(
      "ill_typed.toml", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\ntls = 1\n");
  ClientConfig defaults_over_tls;
  defaults_over_tls.user = "u";
  defaults_over_tls.password = "p";
  defaults_over_tls.endpoint = "e:2";
  // A relative path is taken from the folder of the file that names it.
  defaults_over_tls.tls =
      TlsSettings{.enabled = true, .ca_file = (dir_.path() / "ca.pem").string()};
  const StartupEnding unusable{
      "Configuration error: " + ill_typed + ": tls must be true or false\n", Stream::kStderr, 1};
  struct Case {
    std::vector<std::string_view> args;
    tl::expected<ClientConfig, StartupEnding> expected;
  };
  const std::vector<Case> cases = {
      {{"-u", "u", "-p", "p", "-e", "e:2", "--config-path", tls_only}, defaults_over_tls},
      {{"-u", "u", "-p", "p", "--config-path", tls_only}, tl::unexpected(configure_)},
      // Never the built-in defaults, which would connect in clear text.
      {{"-u", "u", "-p", "p", "-e", "e:2", "--config-path", ill_typed}, tl::unexpected(unusable)},
      {{"--config-path", ill_typed}, tl::unexpected(unusable)},
      // The options are checked first, as ever.
      {{"-u", "u", "--config-path", ill_typed}, tl::unexpected(no_password_)},
  };
  for (const Case& c : cases) {
    tl::expected<ClientArgs, StartupEnding> args = parse(c.args);
    ASSERT_TRUE(args) << joined(c.args);
    EXPECT_EQ(resolved(*args), c.expected) << joined(c.args);
  }
}

// The TLS keys count in any file that is TOML, so that they still decide the connection when the
// file's login keys are unusable, and a TLS key that cannot be used stops the run by name.
TEST_F(ResolveTest, TlsKeysOfAnyTomlFile) {
  const std::string required = "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";
  using Tls = tl::expected<TlsSettings, std::string>;
  // The file paths relative to the folder of the file, as a relative path in it is taken.
  const auto in_dir = [this](std::optional<std::string> name) -> std::optional<std::string> {
    if (!name) return std::nullopt;
    return name->starts_with('/') ? *name : (dir_.path() / *name).string();
  };
  const auto on = [&](std::optional<std::string> ca, std::optional<std::string> cert,
                      std::optional<std::string> key, std::optional<std::string> name) {
    return Tls(TlsSettings{true, in_dir(ca), in_dir(cert), in_dir(key), std::move(name)});
  };
  const auto error = [](std::string_view reason) {
    return Tls(tl::unexpected(std::string(reason)));
  };
  struct Case {
    std::string content;
    Tls tls;           // the settings, or the fault after the path
    bool file_usable;  // whether the rest of the file counts (init_config reads it)
  };
  const std::vector<Case> cases = {
      {required, Tls(TlsSettings{}), true},
      {required + "tls = false\n", Tls(TlsSettings{}), true},
      {required + "tls = true\n", on({}, {}, {}, {}), true},
      {required + "tls_ca_file = 'ca.pem'\n", on("ca.pem", {}, {}, {}), true},
      {required + "tls_ca_file = '/etc/ca.pem'\n", on("/etc/ca.pem", {}, {}, {}), true},
      {required + "tls_ca_file = 'sub/../ca.pem'\n", on("sub/../ca.pem", {}, {}, {}), true},
      {required + "tls_server_name = 'db'\n", on({}, {}, {}, "db"), true},
      {required + "tls = true\ntls_cert_file = 'c.pem'\ntls_key_file = 'c.key'\n",
       on({}, "c.pem", "c.key", {}), true},
      // Settings for TLS alone, with the login keys missing or ill-typed: the file fails, its TLS
      // keys do not.
      {"tls_ca_file = 'ca.pem'\n", on("ca.pem", {}, {}, {}), false},
      {"user = 1\ntls = true\n", on({}, {}, {}, {}), false},
      {required + "tls = 'yes'\n", error("tls must be true or false"), false},
      {required + "tls = 1\n", error("tls must be true or false"), false},
      {required + "tls_ca_file = 1\n", error("tls_ca_file must be a non-empty string"), false},
      {required + "tls_server_name = ''\n", error("tls_server_name must be a non-empty string"),
       false},
      {required + "tls_key_file = ['k']\n", error("tls_key_file must be a non-empty string"),
       false},
      {required + "tls_cert_file = 'c.pem'\n", error("tls_cert_file and tls_key_file go together"),
       false},
      {required + "tls_key_file = 'c.key'\n", error("tls_cert_file and tls_key_file go together"),
       false},
      {required + "tls = false\ntls_ca_file = 'ca.pem'\n",
       error("tls_ca_file is given but tls is false"), false},
      // The faults in the order of the keys: a contradiction before a later key's type.
      {required + "tls = false\ntls_ca_file = 'ca.pem'\ntls_cert_file = 5\n",
       error("tls_ca_file is given but tls is false"), false},
      {"password = 'pw'\ntls = 'yes'\n", error("tls must be true or false"), false},
  };
  const std::string tls_path = (dir_.path() / "tls.toml").string();
  const tl::expected<ClientArgs, StartupEnding> login =
      parse({"-u", "x", "-p", "y", "-e", "e:2", "--config-path", tls_path});
  ASSERT_TRUE(login);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string path = write("tls.toml", c.content);
    const tl::expected<ClientConfig, StartupEnding> config = resolved(*login);
    if (c.tls) {
      ASSERT_TRUE(config) << config.error().text;
      EXPECT_EQ(config->tls, *c.tls);
    } else {
      const StartupEnding stopped{"Configuration error: " + path + ": " + c.tls.error() + "\n",
                                  Stream::kStderr, 1};
      EXPECT_EQ(config, tl::unexpected(stopped));
    }
    EXPECT_EQ(ClientConfig::init_config(path).has_value(), c.file_usable);
  }
  // A file that is not TOML gives no TLS settings at all.
  write("tls.toml", required + "tls = \n");
  const tl::expected<ClientConfig, StartupEnding> not_toml = resolved(*login);
  ASSERT_TRUE(not_toml);
  EXPECT_EQ(not_toml->tls, TlsSettings{});
  EXPECT_EQ(not_toml->origin(Setting::kTls).source, Origin::Source::kDefault);
}

// The output format and the pager: the variable over the key, an empty variable as unset, names
// in any case, and a wrong name reported with the setting it came from.
TEST_F(ResolveTest, OutputSettingsFromTheFileAndTheEnvironment) {
  const std::string accepted = " (accepted values: table, csv, tsv, jsonl, vertical, dot, graphml)";
  const std::string required = "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";
  struct Case {
    std::string keys;        // the file's output keys
    const char* env_format;  // nullptr: unset
    const char* env_pager;
    std::string expected;  // "format/pager", or the failure
  };
  const std::vector<Case> cases = {
      {"", nullptr, nullptr, "0/"},
      {"output_format = 'vertical'\npager = 'more'\n", nullptr, nullptr, "4/more"},
      {"output_format = 'vertical'\npager = 'more'\n", "csv", "less", "1/less"},
      {"output_format = 'tsv'\npager = 'more'\n", "", "", "2/more"},
      {"output_format = 'Table'\n", nullptr, nullptr, "0/"},
      {"output_format = 'tsv'\n", "CSV", nullptr, "1/"},
      {"output_format = 'VerTical'\n", nullptr, nullptr, "4/"},
      {"output_format = 'Tables'\n", nullptr, nullptr,
       "invalid output_format \"Tables\"" + accepted},
      {"output_format = [1, 2]\n", nullptr, nullptr,
       "invalid output_format \"[ 1, 2 ]\"" + accepted},
      {"output_format = 'csv'\n", "json", nullptr,
       "invalid ZEMBROVA_OUTPUT_FORMAT \"json\"" + accepted},
      {"output_format = 'csv'\n", "JSON", nullptr,
       "invalid ZEMBROVA_OUTPUT_FORMAT \"JSON\"" + accepted},
      {"output_format = 'csv '\n", nullptr, nullptr, "invalid output_format \"csv \"" + accepted},
      // A wrong name in the file does not count when the variable decides.
      {"output_format = 'xml'\n", "tsv", nullptr, "2/"},
  };
  const std::string path = (dir_.path() / "output.toml").string();
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", path});
  ASSERT_TRUE(args);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    write("output.toml", required + c.keys);
    SettingsEnvironment environment;
    if (c.env_format != nullptr) environment["ZEMBROVA_OUTPUT_FORMAT"] = c.env_format;
    if (c.env_pager != nullptr) environment["ZEMBROVA_PAGER"] = c.env_pager;
    const tl::expected<ClientConfig, StartupEnding> config =
        resolved(*args, std::nullopt, environment);
    const std::string got = config ? std::to_string(static_cast<int>(config->output.format)) + "/" +
                                         config->output.pager
                                   : config.error().text;
    EXPECT_EQ(got, config ? c.expected : c.expected + "\n");
    if (!config) {
      EXPECT_EQ(config.error().status, 1);
    }
  }
}

// The switch of the interactive extras: the variable over the key, an empty variable as unset, a
// boolean or a switch word in the file, and a wrong word reported with the setting it came from.
TEST_F(ResolveTest, InteractiveExtrasSwitch) {
  const std::string accepted = " (accepted values: 1, true, on, yes, 0, false, off, no)";
  const std::string required = "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";
  struct Case {
    std::string key;       // the file's line, if any
    const char* variable;  // nullptr: unset
    std::string expected;  // "on", "off", or the failure
  };
  const std::vector<Case> cases = {
      {"", nullptr, "off"},
      {"interactive_extras = true", nullptr, "on"},
      {"interactive_extras = 'On'", nullptr, "on"},
      {"interactive_extras = false", "ON", "on"},
      {"interactive_extras = true", "0", "off"},
      {"interactive_extras = true", "", "on"},
      {"interactive_extras = 'maybe'", nullptr, "invalid interactive_extras \"maybe\"" + accepted},
      {"interactive_extras = 3", nullptr, "invalid interactive_extras \"3\"" + accepted},
      {"interactive_extras = 3", "yes", "on"},
      {"", "sometimes", "invalid ZEMBROVA_INTERACTIVE_EXTRAS \"sometimes\"" + accepted},
  };
  const std::string path = (dir_.path() / "extras.toml").string();
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", path});
  ASSERT_TRUE(args);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    write("extras.toml", required + c.key + "\n");
    SettingsEnvironment environment;
    if (c.variable != nullptr) environment["ZEMBROVA_INTERACTIVE_EXTRAS"] = c.variable;
    const tl::expected<ClientConfig, StartupEnding> config =
        resolved(*args, std::nullopt, environment);
    const std::string got = config ? (config->interactive_extras ? "on" : "off")
                                   : config.error().text.substr(0, config.error().text.size() - 1);
    EXPECT_EQ(got, c.expected);
  }
}

// A wrong format from the environment is reported before the file is looked at; one from the file
// after the file's own endings.
TEST_F(ResolveTest, WhenAWrongOutputFormatIsReported) {
  const std::string wrong_format =
      write("wrong.toml",
            "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n"
            "output_format = 'xml'\ntls = 3\n");
  const StartupEnding wrong_variable{
      "invalid ZEMBROVA_OUTPUT_FORMAT \"xml\" (accepted values: table, csv, tsv, jsonl, "
      "vertical, dot, graphml)\n",
      Stream::kStderr, 1};
  const tl::expected<ClientArgs, StartupEnding> missing = parse({"--config-path", missing_});
  const tl::expected<ClientArgs, StartupEnding> wrong = parse({"--config-path", wrong_format});
  ASSERT_TRUE(missing && wrong);
  EXPECT_EQ(resolved(*missing, std::nullopt, {{"ZEMBROVA_OUTPUT_FORMAT", "xml"}}),
            tl::unexpected(wrong_variable));
  EXPECT_EQ(resolved(*wrong).error().text,
            "Configuration error: " + wrong_format + ": tls must be true or false\n");
  // Without a file, a data-only format from the environment keeps standard output for rows.
  StartupEnding configure_on_stderr = configure_;
  configure_on_stderr.stream = Stream::kStderr;
  EXPECT_EQ(resolved(*missing, std::nullopt, {{"ZEMBROVA_OUTPUT_FORMAT", "csv"}}),
            tl::unexpected(configure_on_stderr));
}

// Each member records the source it came from, named as a message would name it.
TEST_F(ResolveTest, OriginsNameTheSourceOfEachMember) {
  const std::string file = write("origins.toml",
                                 "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n"
                                 "output_format = 'csv'\npager = 'more'\ntls = false\n");
  const tl::expected<ClientArgs, StartupEnding> args =
      parse({"--config-path", file, "-e", "e:2", "--graph-id", "7"});
  ASSERT_TRUE(args);
  const tl::expected<ClientConfig, StartupEnding> config =
      resolved(*args, "secret", {{"ZEMBROVA_PAGER", "less"}});
  ASSERT_TRUE(config) << config.error().text;
  using Source = Origin::Source;
  const std::vector<std::pair<Setting, std::string>> expected = {
      {Setting::kUser, "user in " + file},
      {Setting::kPassword, "ZEMBROVA_PASSWORD"},
      {Setting::kEndpoint, "--endpoint"},
      {Setting::kGraphId, "--graph-id"},
      {Setting::kGraphName, "the built-in default"},
      {Setting::kBatchSize, "batch_size in " + file},
      {Setting::kConnectTimeout, "the built-in default"},
      {Setting::kOutputFormat, "output_format in " + file},
      {Setting::kPager, "ZEMBROVA_PAGER"},
      {Setting::kTls, "tls in " + file},
  };
  for (const auto& [setting, described] : expected) {
    EXPECT_EQ(config->origin(setting).describe(), described) << static_cast<int>(setting);
  }
  EXPECT_EQ(config->origin(Setting::kUser).source, Source::kFile);
  EXPECT_EQ(config->origin(Setting::kPassword).source, Source::kEnvironment);
  EXPECT_EQ(config->origin(Setting::kEndpoint).source, Source::kOption);
  EXPECT_EQ(config->password, "secret");
  EXPECT_EQ(config->output.pager, "less");
}

// use_arg_init_config stores the configuration once per process, so each check runs in a child
// process of its own (a gtest death test forks) and reports through its exit status. An ending is
// returned to the caller, unprinted, and leaves nothing stored.
TEST_F(ResolveTest, UseArgInitConfigStoresTheConfigurationOrReturnsTheEnding) {
  const tl::expected<ClientArgs, StartupEnding> refused = parse({"-p", "x"});
  ASSERT_TRUE(refused);
  testing::ScriptedTerminal terminal;
  const auto refused_stores_nothing = [&] {
    const tl::expected<void, StartupEnding> used = refused->use_arg_init_config(terminal);
    return !used && used.error() == no_user_ && ClientConfig::set_instance(ClientConfig{});
  };
  EXPECT_EXIT(std::exit(refused_stores_nothing() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
  const tl::expected<ClientArgs, StartupEnding> given =
      parse({"-u", "u", "-p", "p", "-e", "h:1", "--config-path", missing_});
  ASSERT_TRUE(given);
  const auto given_is_stored = [&] {
    const tl::expected<ClientConfig, StartupEnding> built = resolved(*given);
    return built && given->use_arg_init_config(terminal) && ClientConfig::get() == *built;
  };
  EXPECT_EXIT(std::exit(given_is_stored() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zembrova
