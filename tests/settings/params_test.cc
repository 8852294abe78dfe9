// The statement parameters: the rules of a name, a value and their number, and where they come
// from: the file's table [params] (a profile's replacing it), the variables ZEMBROVA_PARAM_<NAME>
// over it name by name.
#include "settings/params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/resolve.h"
#include "settings/resolve_fixture.h"

namespace zembrova {
namespace {

using testing::parse;
using testing::resolved;
using testing::ResolveTest;

// The listing test below shows that describe() gives this origin back as its bare name, \set.
const Origin kTyped{.source = Origin::Source::kCommand, .name = "\\set"};

// Each value with its origin described, by name.
std::map<std::string, std::pair<std::string, std::string>> shown(const ParamMap& params) {
  // Flattening each parameter to plain strings lets one EXPECT_EQ check names, values and origin
  // texts together, so a missing or extra parameter fails the comparison too.
  std::map<std::string, std::pair<std::string, std::string>> out;
  for (const auto& [name, param] : params) out[name] = {param.value, param.origin.describe()};
  return out;
}

TEST(ParamsTest, NamesValuesAndTheirNumber) {
  // The shared tail of the name refusals. "Letters" means ASCII ones, as the case with é is
  // refused.
  const std::string bad_name = " (1 to 64 letters, digits and _, not starting with a digit)";
  struct Case {
    std::string name;
    std::string value;
    std::string refusal;  // empty: set
  };
  // Both limits are tested on each side: a name of 64 characters is set and one of 65 refused, a
  // value of 1048576 bytes is set and one of 1048577 refused. Quotes, a newline and non-ASCII text
  // pass in a value, which only has to be UTF-8; the bytes FF and FE never occur in UTF-8.
  const std::vector<Case> cases = {
      {"limit", "10", ""},
      {"_x9", "", ""},
      {"Z", "it's \"quoted\"\nand ünïcödé", ""},
      {std::string(64, 'a'), "v", ""},
      {std::string(65, 'a'), "v",
       "invalid parameter name \"" + std::string(65, 'a') + "\"" + bad_name},
      {"", "v", "invalid parameter name \"\"" + bad_name},
      {"1x", "v", "invalid parameter name \"1x\"" + bad_name},
      {"a-b", "v", "invalid parameter name \"a-b\"" + bad_name},
      {"a b", "v", "invalid parameter name \"a b\"" + bad_name},
      {"é", "v", "invalid parameter name \"é\"" + bad_name},
      {"big", std::string(kMaxParamValueBytes, 'x'), ""},
      {"big", std::string(kMaxParamValueBytes + 1, 'x'),
       "parameter big: the value is longer than 1 MiB (1048577 bytes)"},
      {"bytes", "\xff\xfe", "parameter bytes: the value is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new map for each case, so that the emptiness check below proves that the refused call
    // stored nothing.
    ParamMap params;
    const auto set = set_param(params, c.name, c.value, kTyped);
    if (c.refusal.empty()) {
      ASSERT_TRUE(set) << set.error();
      EXPECT_EQ(params.at(c.name).value, c.value);
    } else {
      // Comparing with an unexpected value checks the failure and its exact text at once. The text
      // does not say where the parameter came from.
      EXPECT_EQ(set, tl::unexpected(c.refusal));
      EXPECT_TRUE(params.empty());
    }
  }
}

// At most 1000 parameters: the 1001st name is refused, a set one may still change.
TEST(ParamsTest, AtMostAThousand) {
  ParamMap params;
  // Sets p0 to p999, which brings the map exactly to its limit.
  for (std::size_t i = 0; i < kMaxParams; ++i) {
    ASSERT_TRUE(set_param(params, "p" + std::to_string(i), "v", kTyped));
  }
  EXPECT_EQ(set_param(params, "extra", "v", kTyped),
            tl::unexpected(std::string("parameter extra: more than 1000 parameters would be set")));
  EXPECT_FALSE(params.contains("extra"));
  // The map is full here, but p7 is already in it, so the value is replaced and the size checked
  // below stays at 1000.
  EXPECT_TRUE(set_param(params, "p7", "changed", kTyped));
  EXPECT_EQ(params.at("p7").value, "changed");
  EXPECT_EQ(params.size(), kMaxParams);
}

TEST(ParamsTest, ListingShowsValuesQuotedWithTheirOrigins) {
  ParamMap params;
  EXPECT_EQ(param_listing(params), "no parameters are set\n");
  // Set as b and then a, but listed as a and then b: the listing goes by name and not by the order
  // of setting. The newline in the value is written as \n, which keeps each parameter on one line.
  ASSERT_TRUE(set_param(params, "b", "two\nlines", kTyped));
  ASSERT_TRUE(set_param(params, "a", "",
                        {.source = Origin::Source::kEnvironment, .name = "ZEMBROVA_PARAM_a"}));
  EXPECT_EQ(param_listing(params),
            "a = \"\"  (ZEMBROVA_PARAM_a)\n"
            "b = \"two\\nlines\"  (\\set)\n");
}

// The login has to come before any table header, as TOML counts the keys after a header as part of
// that table.
const std::string kLogin = "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n";

// The file's values written as text, the variables over them name by name (an empty one too),
// a profile's table in place of the top-level one.
TEST_F(ResolveTest, ParamsFromTheFileAndTheEnvironment) {
  // The number 2.0 is there to show that a float with a whole value keeps its decimal part and
  // does not turn into 2.
  const std::string file = write("params.toml", kLogin +
                                                    "[params]\nname = 'Ann'\nlimit = 10\n"
                                                    "ratio = 1.5\nwhole = 2.0\nflag = true\n"
                                                    "kept = 'file'\n"
                                                    "[profile.p.params]\nonly = 'profile'\n");
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", file});
  ASSERT_TRUE(args);

  const tl::expected<ClientConfig, StartupEnding> plain = resolved(*args);
  ASSERT_TRUE(plain) << plain.error().text;
  const std::string in_file = " in " + file;
  using Shown = std::map<std::string, std::pair<std::string, std::string>>;
  EXPECT_EQ(shown(plain->params), (Shown{{"flag", {"true", "params.flag" + in_file}},
                                         {"kept", {"file", "params.kept" + in_file}},
                                         {"limit", {"10", "params.limit" + in_file}},
                                         {"name", {"Ann", "params.name" + in_file}},
                                         {"ratio", {"1.5", "params.ratio" + in_file}},
                                         {"whole", {"2.0", "params.whole" + in_file}}}));
  // The setting as a whole has an origin of its own, apart from that of each parameter.
  EXPECT_EQ(plain->origin(Setting::kParams).describe(), "params" + in_file);

  // ZEMBROVA_PARAMS has no underscore after PARAM, so it lacks the prefix and sets nothing. The
  // file gives six parameters, name is replaced and empty is added, which makes the seven expected
  // below.
  const tl::expected<ClientConfig, StartupEnding> mixed = resolved(
      *args, std::nullopt,
      {{"ZEMBROVA_PARAM_name", "Bob"}, {"ZEMBROVA_PARAM_empty", ""}, {"ZEMBROVA_PARAMS", "x"}});
  ASSERT_TRUE(mixed) << mixed.error().text;
  EXPECT_EQ(mixed->params.at("name").value, "Bob");
  EXPECT_EQ(mixed->params.at("name").origin.describe(), "ZEMBROVA_PARAM_name");
  EXPECT_EQ(mixed->params.at("empty").value, "");
  EXPECT_EQ(mixed->params.at("kept").value, "file");
  EXPECT_EQ(mixed->params.size(), 7u);
  // The origin of the whole names the variables' prefix, although five of the seven values still
  // come from the file.
  EXPECT_EQ(mixed->origin(Setting::kParams).describe(), "ZEMBROVA_PARAM_");

  // The profile has no login keys, so those still come from the top level, while its params table
  // replaces the other one whole: none of the six top-level parameters is left.
  const tl::expected<ClientConfig, StartupEnding> profile =
      resolved(*args, std::nullopt, {{"ZEMBROVA_PROFILE", "p"}});
  ASSERT_TRUE(profile) << profile.error().text;
  EXPECT_EQ(shown(profile->params),
            (Shown{{"only", {"profile", "params.only of profile p" + in_file}}}));

  // Without any parameter the map is empty.
  const std::string bare = write("bare.toml", kLogin);
  const tl::expected<ClientArgs, StartupEnding> bare_args = parse({"--config-path", bare});
  ASSERT_TRUE(bare_args);
  const tl::expected<ClientConfig, StartupEnding> none = resolved(*bare_args);
  ASSERT_TRUE(none) << none.error().text;
  EXPECT_TRUE(none->params.empty());
  // The default origin tells "nobody gave any parameters" apart from a table or variables that
  // did.
  EXPECT_EQ(none->origin(Setting::kParams).source, Origin::Source::kDefault);
}

// A parameter that cannot be sent stops the run with one line naming it and where it came from;
// the environment's before the file is looked at.
TEST_F(ResolveTest, ParamsThatCannotBeSentStopTheRun) {
  const std::string bad_name = " (1 to 64 letters, digits and _, not starting with a digit)\n";
  struct Case {
    std::string file_params;  // the lines after [params]
    SettingsEnvironment environment;
    std::string ending;  // after "Configuration error: " for the file's own faults
  };
  // The path is needed before the file exists, because the expected endings contain it.
  const std::string path = (dir_.path() / "bad.toml").string();
  // A bad name is reported with its own key, as params.1x, but a value of the wrong type with the
  // whole table.
  const std::vector<Case> cases = {
      {"1x = 'v'\n", {}, "params.1x in " + path + ": invalid parameter name \"1x\"" + bad_name},
      {"'a b' = 'v'\n",
       {},
       "params.a b in " + path + ": invalid parameter name \"a b\"" + bad_name},
      {"list = [1]\n",
       {},
       "Configuration error: params in " + path +
           " must be a table of strings, integers, floats and booleans\n"},
      {"[params.inner]\nx = 1\n",
       {},
       "Configuration error: params in " + path +
           " must be a table of strings, integers, floats and booleans\n"},
      {"when = 1979-05-27\n",
       {},
       "Configuration error: params in " + path +
           " must be a table of strings, integers, floats and booleans\n"},
      {"", {{"ZEMBROVA_PARAM_", "v"}}, "ZEMBROVA_PARAM_: invalid parameter name \"\"" + bad_name},
      {"",
       {{"ZEMBROVA_PARAM_a-b", "v"}},
       "ZEMBROVA_PARAM_a-b: invalid parameter name \"a-b\"" + bad_name},
      {"",
       {{"ZEMBROVA_PARAM_big", std::string(kMaxParamValueBytes + 1, 'x')}},
       "ZEMBROVA_PARAM_big: parameter big: the value is longer than 1 MiB (1048577 bytes)\n"},
      // The variable is reported before the file's own fault.
      {"list = [1]\n",
       {{"ZEMBROVA_PARAM_9", "v"}},
       "ZEMBROVA_PARAM_9: invalid parameter name \"9\"" + bad_name},
  };
  // Parsed once, before bad.toml is written; each case then rewrites the file under the same path.
  const tl::expected<ClientArgs, StartupEnding> args = parse({"--config-path", path});
  ASSERT_TRUE(args);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_params);
    // A case that starts with a bracket brings its own header. For an empty one the table stays
    // empty, so the fault can only come from the variable.
    write("bad.toml",
          kLogin + (c.file_params.starts_with("[") ? "" : "[params]\n") + c.file_params);
    const tl::expected<ClientConfig, StartupEnding> config =
        resolved(*args, std::nullopt, c.environment);
    ASSERT_FALSE(config);
    EXPECT_EQ(config.error().text, c.ending);
    EXPECT_EQ(config.error().status, 1);
    EXPECT_EQ(config.error().stream, StartupEnding::Stream::kStderr);
  }

  // More than 1000 from the file and the variables together.
  std::string many = kLogin + "[params]\n";
  // Exactly 1000 parameters, p0 to p999, which the file alone may set.
  for (int i = 0; i < 1000; ++i) many += "p" + std::to_string(i) + " = 1\n";
  write("bad.toml", many);
  EXPECT_TRUE(resolved(*args));
  // The same file with one new name, q, makes 1001. The ending puts the variable's name before the
  // refusal.
  const tl::expected<ClientConfig, StartupEnding> over =
      resolved(*args, std::nullopt, {{"ZEMBROVA_PARAM_q", "v"}});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().text,
            "ZEMBROVA_PARAM_q: parameter q: more than 1000 parameters would be set\n");
}

}  // namespace
}  // namespace zembrova
