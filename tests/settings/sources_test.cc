#include "settings/sources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "settings/command_lines.h"
#include "settings/resolve.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using testing::parse;

constexpr std::string_view kLogin =
    "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";

// Runs the test in the temporary directory, where ./config/client_config.toml is looked for, and
// goes back to the directory it was started in afterwards.
class SourcesTest : public ::testing::Test {
 protected:
  SourcesTest() : started_in_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir_.path());
  }
  ~SourcesTest() override { std::filesystem::current_path(started_in_); }

  std::string write(std::string_view name, std::string_view content) {
    return dir_.write_file(name, content).string();
  }

  testing::TempDir dir_;
  std::filesystem::path started_in_;
};

// The first source that names a file wins; the two conventional places only when something is
// there.
TEST_F(SourcesTest, TheFileThatCountsIsTheFirstOneNamed) {
  const std::string home = (dir_.path() / "home").string();
  const std::string xdg = (dir_.path() / "xdg").string();
  const std::string in_home = home + "/.config/zembrova/client_config.toml";
  const std::string in_xdg = xdg + "/zembrova/client_config.toml";
  struct Case {
    std::vector<std::string_view> args;
    SettingsEnvironment environment;
    std::vector<std::string> files;  // written before the case, removed after it
    SettingsFileChoice expected;
  };
  using Place = SettingsFileChoice::Place;
  const SettingsFileChoice none{kDefaultConfigPath, Place::kNone};
  const SettingsFileChoice working_directory{kDefaultConfigPath, Place::kWorkingDirectory};
  const std::vector<Case> cases = {
      {{}, {}, {}, none},
      {{"--config-path", "given.toml"},
       {{"ZEMBROVA_CONFIG", "named.toml"}},
       {"config/client_config.toml"},
       {"given.toml", Place::kNamed}},
      {{},
       {{"ZEMBROVA_CONFIG", "named.toml"}},
       {"config/client_config.toml"},
       {"named.toml", Place::kNamed}},
      // An empty variable is unset.
      {{}, {{"ZEMBROVA_CONFIG", ""}, {"HOME", home}}, {in_home}, {in_home, Place::kUserLevel}},
      // A named file that is missing is still the one that counts.
      {{},
       {{"ZEMBROVA_CONFIG", "missing.toml"}, {"HOME", home}},
       {in_home},
       {"missing.toml", Place::kNamed}},
      {{}, {{"HOME", home}}, {"config/client_config.toml", in_home}, working_directory},
      {{}, {{"HOME", home}}, {in_home}, {in_home, Place::kUserLevel}},
      {{},
       {{"HOME", home}, {"XDG_CONFIG_HOME", xdg}},
       {in_home, in_xdg},
       {in_xdg, Place::kUserLevel}},
      // XDG_CONFIG_HOME set names the only place looked at for the user's file.
      {{}, {{"HOME", home}, {"XDG_CONFIG_HOME", xdg}}, {in_home}, none},
      {{}, {{"HOME", home}, {"XDG_CONFIG_HOME", ""}}, {in_home}, {in_home, Place::kUserLevel}},
      {{}, {{"HOME", home}}, {}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::joined(c.args) + " expecting " + c.expected.path);
    for (const std::string& file : c.files) write(file, kLogin);
    const tl::expected<ClientArgs, StartupEnding> args = parse(c.args);
    ASSERT_TRUE(args);
    const SettingsFileChoice chosen = choose_settings_file(*args, c.environment);
    EXPECT_EQ(chosen.path, c.expected.path);
    EXPECT_EQ(chosen.place, c.expected.place);
    for (const std::string& file : c.files) std::filesystem::remove(dir_.path() / file);
  }
}

// The user's own file holds a password: one that its group or others may read is used, with a
// warning.
TEST_F(SourcesTest, AUserFileOthersMayReadIsUsedWithAWarning) {
  const std::string home = (dir_.path() / "home").string();
  const std::string own = write("home/.config/zembrova/client_config.toml", kLogin);
  const tl::expected<ClientArgs, StartupEnding> args = parse({});
  ASSERT_TRUE(args);
  struct Case {
    mode_t mode;
    std::vector<std::string> notices;
  };
  const std::vector<Case> cases = {
      {0600, {}},
      {0640,
       {"Attention: the settings file " + own +
        " is readable by its group (mode 0640); it should be readable by its owner only"}},
      {0604,
       {"Attention: the settings file " + own +
        " is readable by others (mode 0604); it should be readable by its owner only"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(::chmod(own.c_str(), c.mode), 0);
    const SettingsInputs inputs = gather_settings(*args, {{"HOME", home}});
    EXPECT_EQ(inputs.notices, c.notices) << std::oct << c.mode;
    ASSERT_TRUE(inputs.file);
    EXPECT_EQ(resolve_settings(inputs).map([](const ClientConfig& config) { return config.user; }),
              "u");
  }
  // A file named otherwise is the user's concern: no warning.
  ASSERT_EQ(::chmod(own.c_str(), 0644), 0);
  EXPECT_TRUE(gather_settings(*args, {{"HOME", home}, {"ZEMBROVA_CONFIG", own}}).notices.empty());
}

}  // namespace
}  // namespace zembrova
