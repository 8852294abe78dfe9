// A settings file that was named or found where the console looks, and cannot be used, ends the
// run with its path and the reason, whatever the options give; only a run without any file at
// all ends with the hint to configure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/resolve.h"
#include "settings/resolve_fixture.h"

namespace zembrova {
namespace {

using testing::joined;
using testing::parse;
using testing::resolved;
using testing::ResolveTest;

constexpr std::string_view kRequired =
    "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";

// "a.a.a": a dotted key of `parts` parts.
std::string dotted_key(std::size_t parts) {
  std::string key = "a";
  for (std::size_t part = 1; part < parts; ++part) key += ".a";
  return key;
}

// Each way a file can be found, a run that gives the whole login by options as well as one that
// takes it from the file.
class UnusableFileTest : public ResolveTest {
 protected:
  // The endings of the runs that find the file at `path` (where it was written), by option, by
  // ZEMBROVA_CONFIG or by looking (with `found_by`, or when it is at kDefaultConfigPath). A run
  // that gives a configuration ends, in its place, as "configured for USER".
  std::vector<std::pair<std::string, StartupEnding>> runs_with(const std::string& path,
                                                               SettingsEnvironment found_by = {}) {
    std::vector<std::pair<std::string, StartupEnding>> runs;
    const auto run = [&](std::vector<std::string_view> args, SettingsEnvironment environment) {
      const std::string name = joined(args) + (environment.empty() ? "" : " with variables");
      tl::expected<ClientArgs, StartupEnding> parsed = parse(args);
      EXPECT_TRUE(parsed) << name;
      if (!parsed) return;
      tl::expected<ClientConfig, StartupEnding> config =
          resolved(*parsed, std::nullopt, environment);
      runs.emplace_back(name, config ? StartupEnding{"configured for " + config->user,
                                                     StartupEnding::Stream::kStdout, 0}
                                     : config.error());
    };
    const std::vector<std::string_view> login = {"-u", "o", "-p", "op", "-e", "e:2"};
    std::vector<std::string_view> named_with_login = {"--config-path", path};
    named_with_login.insert(named_with_login.end(), login.begin(), login.end());
    run({"--config-path", path}, {});
    run(named_with_login, {});
    run({}, {{"ZEMBROVA_CONFIG", path}});
    run(login, {{"ZEMBROVA_CONFIG", path}});
    if (!found_by.empty() || path == kDefaultConfigPath) {
      run({}, found_by);
      run(login, found_by);
    }
    return runs;
  }
};

TEST_F(UnusableFileTest, EveryReasonIsNamedWithTheFile) {
  const std::string required(kRequired);
  struct Case {
    std::string name;
    std::string content;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"client_config.ini", required, "the name does not end in .toml"},
      {"client_config", required, "the name does not end in .toml"},
      {"latin1.toml", "user = \"Zo\xeb\"\npassword = 'p'\nendpoint = 'e'\nbatch_size = 1\n",
       "not UTF-8"},
      {"huge.toml", required + "# " + std::string(5 << 20, 'x') + "\n", "file too large"},
      // Not TOML: where the reader stopped, and why.
      {"unterminated.toml", "user = 'u'\npassword = \"pw",
       "line 2, column 15: Error while parsing string: encountered end-of-file"},
      {"unterminated_line.toml", "user = 'u'\npassword = \"pw\nendpoint = 'h:1'\n",
       "line 2, column 15: Error while parsing string: unescaped control characters other than "
       "TAB (U+0009) are explicitly prohibited"},
      {"duplicate.toml", required + "user = 'again'\n",
       "line 5, column 8: Error while parsing key-value pair: cannot redefine existing string "
       "'user'"},
      {"no_value.toml", required + "graph_id = \n",
       "line 5, column 12: Error while parsing key-value pair: expected value, saw '\\n'"},
      // Nesting the reader cannot take: refused unread.
      {"deep_key.toml", required + dotted_key(50000) + " = 1\n",
       "line 5: keys and values nest deeper than 64 levels"},
      {"deep_table.toml", required + "[" + dotted_key(50000) + "]\n",
       "line 5: keys and values nest deeper than 64 levels"},
      // Keys of the wrong type.
      {"batch_string.toml", "user = 'u'\npassword = 'p'\nendpoint = 'e'\nbatch_size = \"100\"\n",
       "batch_size must be an integer"},
      {"batch_float.toml", "user = 'u'\npassword = 'p'\nendpoint = 'e'\nbatch_size = 1.0\n",
       "batch_size must be an integer"},
      {"user_int.toml", "user = 1\npassword = 'p'\nendpoint = 'e'\nbatch_size = 1\n",
       "user must be a string"},
      {"user_table.toml", "password = 'p'\nendpoint = 'e'\nbatch_size = 1\n[user]\nname = 'u'\n",
       "user must be a string"},
      {"graph_negative.toml", required + "graph_id = -1\n",
       "graph_id must be an integer in 0..=4294967295"},
      {"timeout_large.toml", required + "connect_timeout = 4294967296\n",
       "connect_timeout must be an integer in 0..=4294967295"},
      {"name_array.toml", required + "graph_name = ['g']\n", "graph_name must be a string"},
      {"key_int.toml", required + "magic_key = 1\n", "magic_key must be a string"},
      {"pager_bool.toml", required + "pager = false\n", "pager must be a string"},
  };
  for (const Case& c : cases) {
    const std::string path = write(c.name, c.content);
    for (const auto& [run, ending] : runs_with(path)) {
      EXPECT_EQ(ending, unusable(path, c.reason)) << c.name << ": " << run;
    }
  }
}

// A path that names nothing readable; a FIFO without a writer is refused without waiting for one.
TEST_F(UnusableFileTest, PathsThatNameNothingReadable) {
  std::filesystem::create_directory(dir_.path() / "dir.toml");
  const std::string fifo = dir_.make_fifo("fifo.toml").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {missing_, "No such file or directory"},
      {(dir_.path() / "dir.toml").string(), "Is a directory"},
      {fifo, "not a regular file"},
  };
  for (const auto& [path, reason] : cases) {
    for (const auto& [run, ending] : runs_with(path)) {
      EXPECT_EQ(ending, unusable(path, reason)) << run;
    }
  }
}

// Where the console looks without a file named: the working directory's file and the user's own
// file count as soon as something is there.
TEST_F(UnusableFileTest, FilesFoundWhereTheConsoleLooks) {
  write("config/client_config.toml", "user = \n");
  for (const auto& [run, ending] : runs_with(kDefaultConfigPath)) {
    EXPECT_EQ(ending, unusable(kDefaultConfigPath,
                               "line 1, column 8: Error while parsing key-value "
                               "pair: expected value, saw '\\n'"))
        << run;
  }
  std::filesystem::remove_all(dir_.path() / "config");
  const std::string home = (dir_.path() / "home").string();
  const std::string own = write("home/.config/zembrova/client_config.toml", "batch_size = 'x'\n");
  for (const SettingsEnvironment& found_by :
       {SettingsEnvironment{{"HOME", home}},
        SettingsEnvironment{{"XDG_CONFIG_HOME", home + "/.config"}}}) {
    for (const auto& [run, ending] : runs_with(own, found_by)) {
      EXPECT_EQ(ending, unusable(own, "batch_size must be an integer")) << run;
    }
  }
  // Nothing anywhere: the hint, or the built-in defaults when the options give the login.
  const tl::expected<ClientArgs, StartupEnding> none = parse({});
  const tl::expected<ClientArgs, StartupEnding> login = parse({"-u", "o", "-p", "op", "-e", "e:2"});
  ASSERT_TRUE(none && login);
  EXPECT_EQ(resolved(*none, std::nullopt, {{"HOME", home + "/elsewhere"}}),
            tl::unexpected(configure_));
  const tl::expected<ClientConfig, StartupEnding> defaults = resolved(*login);
  ASSERT_TRUE(defaults) << defaults.error().text;
  EXPECT_EQ(defaults->batch_size, 32);
}

// The chosen profile is read as the top level is, and named in the reason.
TEST_F(UnusableFileTest, TheChosenProfile) {
  const std::string required(kRequired);
  struct Case {
    std::string content;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {required + "[profile.prod]\nbatch_size = 'x'\n",
       "profile prod: batch_size must be an integer"},
      {required + "[profile.prod]\nuser = ['u']\n", "profile prod: user must be a string"},
      {required + "[profile]\nprod = 1\n", "profile prod must be a table"},
      {required + "[profile.prod]\n" + dotted_key(100) + " = 1\n",
       "line 6: keys and values nest deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    const std::string path = write("profiles.toml", c.content);
    const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", path});
    ASSERT_TRUE(args);
    EXPECT_EQ(resolved(*args, std::nullopt, {{"ZEMBROVA_PROFILE", "prod"}}),
              tl::unexpected(unusable(path, c.reason)))
        << c.content;
  }
  // A profile not chosen is not read.
  const std::string path = write("profiles.toml", required + "[profile.dev]\nuser = 1\n");
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", path});
  ASSERT_TRUE(args);
  EXPECT_TRUE(resolved(*args));
}

// A file that the login comes from must give what the options and variables leave out; when they
// give the whole login, the file's other keys still count.
TEST_F(UnusableFileTest, RequiredKeysOfAFileTheLoginComesFrom) {
  // "user/password@endpoint batch_size", or the reason the run ends.
  using Login = tl::expected<std::string, std::string>;
  const auto ends = [](std::string reason) { return Login(tl::unexpected(std::move(reason))); };
  struct Case {
    std::string content;
    std::vector<std::string_view> args;
    SettingsEnvironment environment;
    Login expected;
  };
  const std::vector<Case> cases = {
      {"", {}, {}, ends("user is required")},
      {"password = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n", {}, {}, ends("user is required")},
      {"user = 'u'\nendpoint = 'h:1'\nbatch_size = 5\n", {}, {}, ends("password is required")},
      {"user = 'u'\npassword = 'p'\nbatch_size = 5\n", {}, {}, ends("endpoint is required")},
      {"user = 'u'\npassword = 'p'\nendpoint = 'h:1'\n", {}, {}, ends("batch_size is required")},
      {"endpoint = 'h:1'\n", {"-u", "o", "-p", "op"}, {}, ends("batch_size is required")},
      // What the options and variables give is not required of the file.
      {"endpoint = 'h:1'\nbatch_size = 5\n", {"-u", "o", "-p", "op"}, {}, "o/op@h:1 5"},
      {"user = 'u'\nendpoints = ['h:1']\n",
       {"--batch-size", "9"},
       {{"ZEMBROVA_PASSWORD", "v"}},
       "u/v@h:1 9"},
      {"user = 'u'\nendpoint = 'h:1'\nbatch_size = 5\n",
       {},
       {{"ZEMBROVA_PASSWORD_PROMPT", "on"}},
       "u/@h:1 5"},
      {"batch_size = 7\n",
       {},
       {{"ZEMBROVA_USER", "v"}, {"ZEMBROVA_PASSWORD", "vp"}, {"ZEMBROVA_ENDPOINT", "v:1"}},
       "v/vp@v:1 7"},
      // The whole login from the options: the rest of the file counts, batch_size has its default.
      {"graph_name = 'g'\n", {"-u", "o", "-p", "op", "-e", "e:2"}, {}, "o/op@e:2 32"},
  };
  for (const Case& c : cases) {
    const std::string path = write("login.toml", c.content);
    std::vector<std::string_view> args = {"--config-path", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.content + joined(args));
    const tl::expected<ClientArgs, StartupEnding> parsed = parse(args);
    ASSERT_TRUE(parsed);
    const tl::expected<ClientConfig, StartupEnding> config =
        resolved(*parsed, std::nullopt, c.environment);
    if (!c.expected) {
      EXPECT_EQ(config, tl::unexpected(unusable(path, c.expected.error())));
      continue;
    }
    ASSERT_TRUE(config) << config.error().text;
    EXPECT_EQ(config->user + "/" + config->password + "@" + config->endpoint + " " +
                  std::to_string(config->batch_size),
              *c.expected);
    if (c.content.starts_with("graph_name")) {
      EXPECT_EQ(config->graph_name, "g");
    }
  }
}

}  // namespace
}  // namespace zembrova
