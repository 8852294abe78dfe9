// The values of the settings file resolved with the environment's: the TLS keys, the output
// settings, the switch of the interactive extras, and the origin of each member.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "settings/resolve.h"
#include "settings/resolve_fixture.h"

namespace zembrova {
namespace {

using Stream = StartupEnding::Stream;
using testing::joined;
using testing::parse;
using testing::resolved;
using testing::ResolveTest;

// The TLS keys of the file decide the connection also when the options give the whole login, and
// a TLS key that cannot be used stops the run by name.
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
      // Settings for TLS alone, the login from the options: the file on its own lacks the login.
      {"tls_ca_file = 'ca.pem'\n", on("ca.pem", {}, {}, {}), false},
      // A key of the wrong type beside them ends the run, the options giving it or not.
      {"user = 1\ntls = true\n", error("user must be a string"), false},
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
  // A file that is not TOML is not passed over for a connection in clear text.
  write("tls.toml", required + "tls_ca_file = 'ca.pem'\ntls = \n");
  EXPECT_EQ(resolved(*login),
            tl::unexpected(unusable(tls_path,
                                    "line 6, column 7: Error while parsing key-value "
                                    "pair: expected value, saw '\\n'")));
}

// The output format and the pager: the variable over the key, an empty variable as unset, names
// in any case, and a wrong name reported with the setting it came from.
TEST_F(ResolveTest, OutputSettingsFromTheFileAndTheEnvironment) {
  const std::string accepted =
      " (accepted values: table, csv, tsv, jsonl, vertical, dot, graphml, boxart)";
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

// The console's feedback switches read as the extras' switch does: the variable over the key, a
// wrong word named with its origin.
TEST_F(ResolveTest, FeedbackSwitches) {
  const std::string required = "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";
  struct Case {
    std::string key;
    const char* variable;
    std::string expected;
  };
  struct Switch {
    std::string_view variable;
    bool ClientConfig::*member;
    std::vector<Case> cases;
  };
  const std::vector<Switch> switches = {
      {"ZEMBROVA_TIMING",
       &ClientConfig::timing,
       {{"", nullptr, "off"},
        {"timing = true", nullptr, "on"},
        {"timing = 'on'", "off", "off"},
        {"timing = 'soon'", nullptr, "invalid timing \"soon\""}}},
      {"ZEMBROVA_PROGRESS",
       &ClientConfig::progress,
       {{"", nullptr, "on"},
        {"progress = false", nullptr, "off"},
        {"progress = false", "yes", "on"},
        {"", "never", "invalid ZEMBROVA_PROGRESS \"never\""}}},
      {"ZEMBROVA_HIGHLIGHT",
       &ClientConfig::highlight,
       {{"", nullptr, "on"},
        {"highlight = false", nullptr, "off"},
        {"highlight = 'off'", "on", "on"},
        {"", "grey", "invalid ZEMBROVA_HIGHLIGHT \"grey\""}}},
      {"ZEMBROVA_HINTS",
       &ClientConfig::hints,
       {{"", nullptr, "on"},
        {"hints = 'no'", nullptr, "off"},
        {"hints = true", "0", "off"},
        {"hints = 'later'", nullptr, "invalid hints \"later\""}}},
  };
  const std::string path = (dir_.path() / "feedback.toml").string();
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", path});
  ASSERT_TRUE(args);
  for (const Switch& each : switches) {
    for (const Case& c : each.cases) {
      SCOPED_TRACE(c.key);
      write("feedback.toml", required + c.key + "\n");
      SettingsEnvironment environment;
      if (c.variable != nullptr) environment[std::string(each.variable)] = c.variable;
      const tl::expected<ClientConfig, StartupEnding> config =
          resolved(*args, std::nullopt, environment);
      const std::string got = config
                                  ? ((*config).*each.member ? "on" : "off")
                                  : config.error().text.substr(0, config.error().text.find(" ("));
      EXPECT_EQ(got, c.expected);
    }
  }
}

// The graph view reads a name in any case, the variable over the key; a wrong one is named with
// its origin and the accepted names.
TEST_F(ResolveTest, GraphView) {
  const std::string required = "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";
  struct Case {
    std::string key;
    const char* variable;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", nullptr, "auto"},
      {"graph_view = 'text'", nullptr, "text"},
      {"graph_view = 'Image'", nullptr, "image"},
      {"graph_view = 'text'", "OFF", "off"},
      {"graph_view = 'big'", nullptr,
       "invalid graph_view \"big\" (accepted values: auto, image, text, off)"},
      {"", "yes", "invalid ZEMBROVA_GRAPH_VIEW \"yes\" (accepted values: auto, image, text, off)"},
  };
  constexpr std::string_view kNames[] = {"auto", "image", "text", "off"};
  const std::string path = (dir_.path() / "view.toml").string();
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", path});
  ASSERT_TRUE(args);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    write("view.toml", required + c.key + "\n");
    SettingsEnvironment environment;
    if (c.variable != nullptr) environment["ZEMBROVA_GRAPH_VIEW"] = c.variable;
    const tl::expected<ClientConfig, StartupEnding> config =
        resolved(*args, std::nullopt, environment);
    const std::string got = config ? std::string(kNames[static_cast<int>(config->graph_view)])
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
      "vertical, dot, graphml, boxart)\n",
      Stream::kStderr, 1};
  const tl::expected<ClientArgs, StartupEnding> no_file = parse({});
  const tl::expected<ClientArgs, StartupEnding> wrong = parse({"--config-path", wrong_format});
  ASSERT_TRUE(no_file && wrong);
  EXPECT_EQ(resolved(*no_file, std::nullopt, {{"ZEMBROVA_OUTPUT_FORMAT", "xml"}}),
            tl::unexpected(wrong_variable));
  EXPECT_EQ(resolved(*wrong).error().text,
            "Configuration error: " + wrong_format + ": tls must be true or false\n");
  // Without a file, a data-only format from the environment keeps standard output for rows.
  StartupEnding configure_on_stderr = configure_;
  configure_on_stderr.stream = Stream::kStderr;
  EXPECT_EQ(resolved(*no_file, std::nullopt, {{"ZEMBROVA_OUTPUT_FORMAT", "csv"}}),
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

}  // namespace
}  // namespace zembrova
