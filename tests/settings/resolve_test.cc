#include "settings/resolve.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "settings/resolve_fixture.h"

namespace zembrova {
namespace {

using Stream = StartupEnding::Stream;
using testing::joined;
using testing::parse;
using testing::resolved;
using testing::ResolveTest;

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
      // Without any settings file, the options must give the whole login.
      {{}, configure_},
      {{"-u", "a", "-p", "b"}, configure_},
      {{"-e", "h:1"}, configure_},
      // A file that is named or found cannot be passed over (more in unusable_file_test.cc).
      {{"--config-path", missing_}, unusable(missing_, "No such file or directory")},
      {{"-u", "a", "-p", "b", "--config-path", no_batch},
       unusable(no_batch, "batch_size is required")},
      {{"-u", "a", "-p", "b", "-e", "h:1", "--config-path", ini},
       unusable(ini, "the name does not end in .toml")},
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
  // A file without batch_size: the option gives it, or the login comes from the options alone.
  const std::string no_batch = write("no_batch.toml",
                                     "user = 'file-user'\npassword = 'file-pw'\n"
                                     "endpoint = 'file:1'\ngraph_name = 'file-graph'\n");
  ClientConfig batch_9;
  batch_9.user = "file-user";
  batch_9.password = "file-pw";
  batch_9.endpoint = "file:1";
  batch_9.graph_name = "file-graph";
  batch_9.batch_size = 9;
  ClientConfig defaults_with_file_graph = defaults;
  defaults_with_file_graph.graph_name = "file-graph";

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
      {{"--config-path", no_batch, "--batch-size", "9"}, batch_9},
      {{"--config-path", no_batch, "-u", "u", "-p", "p", "-e", "e:2"}, defaults_with_file_graph},
      // No file at all: the built-in defaults, as user, password and endpoint are all given.
      {{"-u", "u", "-p", "p", "-e", "e:2"}, defaults},
      {{"-u", "u", "-p", "p", "-e", "e:2", "--graph-id", "0"}, defaults_with_graph},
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
      {{"-u", "a", "-e", "h:1"}, "env", "env"},
      {{"-u", "a", "--config-path", complete}, "env", "env"},
      {{"--config-path", complete}, "env", "env"},
      {{"-u", "a", "--config-path", complete}, "", ""},
      {{"-u", "a", "-p", "opt", "--config-path", complete}, "env", "opt"},
      {{"-u", "a", "--password=", "--config-path", complete}, "env", ""},
      {{"-p", "x", "--config-path", complete}, "env", tl::unexpected(no_user_)},
      {{"-u", "a"}, "env", tl::unexpected(configure_)},
      // The variable completes a file without a password, as it overrides one with it.
      {{"--config-path", no_password}, "env", "env"},
      {{"--config-path", no_password}, "", ""},
      {{"-u", "a", "--config-path", no_password}, "env", "env"},
      {{"-u", "a", "-p", "opt", "--config-path", no_password}, "env", "opt"},
      // Unset: as without the variable.
      {{"-u", "a", "--config-path", complete}, std::nullopt, tl::unexpected(no_password_)},
      {{"-u", "a", "-e", "h:1"}, std::nullopt, tl::unexpected(no_password_)},
      {{"--config-path", complete}, std::nullopt, "file-pw"},
      {{"--config-path", no_password},
       std::nullopt,
       tl::unexpected(unusable(no_password, "password is required"))},
      {{"-u", "a", "-p", "opt", "--config-path", no_password}, std::nullopt, "opt"},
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
  const StartupEnding ill_typed_tls = unusable(ill_typed, "tls must be true or false");
  struct Case {
    std::vector<std::string_view> args;
    tl::expected<ClientConfig, StartupEnding> expected;
  };
  const std::vector<Case> cases = {
      {{"-u", "u", "-p", "p", "-e", "e:2", "--config-path", tls_only}, defaults_over_tls},
      {{"-u", "u", "-p", "p", "--config-path", tls_only},
       tl::unexpected(unusable(tls_only, "endpoint is required"))},
      // Never the built-in defaults, which would connect in clear text.
      {{"-u", "u", "-p", "p", "-e", "e:2", "--config-path", ill_typed},
       tl::unexpected(ill_typed_tls)},
      {{"--config-path", ill_typed}, tl::unexpected(ill_typed_tls)},
      // The options are checked first, as ever.
      {{"-u", "u", "--config-path", ill_typed}, tl::unexpected(no_password_)},
  };
  for (const Case& c : cases) {
    tl::expected<ClientArgs, StartupEnding> args = parse(c.args);
    ASSERT_TRUE(args) << joined(c.args);
    EXPECT_EQ(resolved(*args), c.expected) << joined(c.args);
  }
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
  const tl::expected<ClientArgs, StartupEnding> given = parse({"-u", "u", "-p", "p", "-e", "h:1"});
  ASSERT_TRUE(given);
  const auto given_is_stored = [&] {
    const tl::expected<ClientConfig, StartupEnding> built = resolved(*given);
    return built && given->use_arg_init_config(terminal) && ClientConfig::get() == *built;
  };
  EXPECT_EXIT(std::exit(given_is_stored() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zembrova
