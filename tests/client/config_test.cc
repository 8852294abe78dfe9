/*
 * Checks how a client configuration is read from TOML, overridden by environment variables and
 * kept as one instance per process. The file tests write each case's text into a temporary
 * directory and pass the path to init_config or read_file, then compare the whole result, so a
 * value that lands in the wrong member also fails. The environment tests skip files: they fill the
 * members, set the variables, call apply_environment and only then ask for the judged setting. The
 * instance tests depend on a process in which nothing has been stored yet.
 */
#include "client/config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp.h"

namespace zembrova {
namespace {

// Compared for equality with each file failure below, so changing the kind or the text in the
// reader breaks all of those cases at once.
const ErrorCode kFileError(ErrorKind::ConfigFileError, "Failed to read configuration file");

// The first bytes of an executable: not text at all.
using std::string_view_literals::operator""sv;
// The literal is split after \x7f because a hex escape takes every hex digit that follows, and the
// E of ELF is one. The sv suffix keeps all 12 bytes; a length found by searching for the
// terminator would stop after 7, at the first zero byte.
constexpr std::string_view kElfHeader =
    "\x7f"
    "ELF\x02\x01\x01\x00\x00\x00\xff\xfe"sv;

// The smallest content init_config accepts: leaving out any of these four keys is a failure case
// below. The closing newline matters, since cases append further keys directly behind it.
constexpr std::string_view kRequired =
    "user = \"admin\"\npassword = \"pw\"\nendpoint = \"127.0.0.1:9000\"\nbatch_size = 100\n";

// The in-memory counterpart of kRequired. The two must change together, because tests expect
// parsing that text to give exactly this value, with the other members left at their defaults.
ClientConfig required_only() {
  ClientConfig config;
  config.user = "admin";
  config.password = "pw";
  config.endpoint = "127.0.0.1:9000";
  config.batch_size = 100;
  return config;
}

// gtest builds a new fixture object for each test, so files written by one test are not in the
// directory of another.
class InitConfigTest : public ::testing::Test {
 protected:
  // Returns the path as a string, ready for init_config. TlsKeys writes the same name for each of
  // its cases, so it relies on a write replacing the earlier content.
  std::string write(std::string_view name, std::string_view content) {
    return dir_.write_file(name, content).string();
  }

  testing::TempDir dir_;
};

TEST_F(InitConfigTest, ReadsTheKeysItKnows) {
  ClientConfig full = required_only();
  // The largest unsigned 32-bit value, 2^32 - 1. The next number, 4294967296, is refused in the
  // failure test, so the two cases pin the upper bound from both sides.
  full.graph_id = 4294967295u;
  full.graph_name = "social";
  // Zero is the lower end of the range and is accepted; -1 is a failure case below.
  full.connect_timeout = 0;
  full.magic_key = "";
  ClientConfig negative_batch = required_only();
  // Unlike graph_id and connect_timeout, batch_size is signed, and reading the file does not
  // reject a negative number.
  negative_batch.batch_size = -1;
  ClientConfig lowest_batch = required_only();
  // INT64_MIN is used because C++ reads -9223372036854775808 as a minus applied to a literal that
  // does not fit a signed 64-bit integer. At the other end, 9223372036854775808 is one past the
  // maximum and fails as batch_overflow.toml.
  lowest_batch.batch_size = INT64_MIN;
  ClientConfig unicode = required_only();
  unicode.user = "Zoë 用户";
  ClientConfig output = required_only();
  output.output_format = "jsonl";
  output.pager = "less -S";
  ClientConfig odd_format = required_only();
  // The file has [1, 2] without inner spaces, so the member holds the value printed again, not the
  // slice of source text.
  odd_format.output_format = "[ 1, 2 ]";  // as TOML writes it
  ClientConfig extras = required_only();
  extras.interactive_extras = "true";

  struct Case {
    std::string name;
    std::string content;
    ClientConfig expected;
  };
  // A std::string, because the cases append keys with +, which string_view does not offer.
  const std::string required(kRequired);
  // The first three names show that the extension is matched regardless of case and that earlier
  // dots do not matter. In extra.toml, port belongs to the server table, so ignoring unknown keys
  // covers whole tables too.
  const std::vector<Case> cases = {
      {"client_config.toml", required, required_only()},
      {"client_config.TOML", required, required_only()},
      {"a.b.Toml", required, required_only()},
      {"full.toml",
       required + "graph_id = 4294967295\ngraph_name = 'social'\nconnect_timeout = 0\n"
                  "magic_key = ''\n",
       full},
      // Keys that are not configuration members are ignored, whatever they hold.
      {"extra.toml", required + "log_level = \"debug\"\n[server]\nport = 1\n", required_only()},
      {"negative.toml",
       "user = \"admin\"\npassword = \"pw\"\nendpoint = \"127.0.0.1:9000\"\nbatch_size = -1\n",
       negative_batch},
      {"lowest.toml",
       "user = \"admin\"\npassword = \"pw\"\nendpoint = \"127.0.0.1:9000\"\n"
       "batch_size = -9223372036854775808\n",
       lowest_batch},
      {"unicode.toml",
       "\xef\xbb\xbfuser = \"Zo\\u00eb 用户\"\npassword = \"pw\"\nendpoint = \"127.0.0.1:9000\"\n"
       "batch_size = 100\n",
       unicode},
      {"output.toml", required + "output_format = 'jsonl'\npager = 'less -S'\n", output},
      // The output format is judged later, by output_settings, which names the wrong value.
      {"odd_format.toml", required + "output_format = [1, 2]\n", odd_format},
      // So is the switch of the interactive extras, a boolean kept as TOML writes it.
      {"extras.toml", required + "interactive_extras = true\n", extras},
  };
  for (const Case& c : cases) {
    Result<ClientConfig> config = ClientConfig::init_config(write(c.name, c.content));
    // Stops the test on a failure, because the next line dereferences the result, which is valid
    // only when it holds a value.
    ASSERT_TRUE(config) << c.name << ": " << config.error().debug();
    EXPECT_EQ(*config, c.expected) << c.name;
  }
}

// A caller learns only that the file could not be used, not which key or rule was at fault. TLS
// keys are the exception, tested in TlsKeys through read_file.
TEST_F(InitConfigTest, EveryFailureIsTheSameConfigFileError) {
  const std::string required(kRequired);
  struct Case {
    std::string name;
    std::string content;
  };
  // Where possible a case carries otherwise valid keys, so that only the tested point can cause
  // the refusal. For example, config.toml.bak holds the full required text, and huge.toml adds
  // just a comment of 5 << 20 = 5242880 characters. The 100000 open brackets in nested.toml would
  // exhaust the stack of a recursive parser that had no depth limit.
  const std::vector<Case> cases = {
      // Only the last extension of the file name counts.
      {"client_config.yaml", required},
      {"client_config", required},
      {"config.toml.bak", required},
      {".toml", required},
      {"toml", required},
      // Required keys.
      {"no_user.toml", "password = 'pw'\nendpoint = 'e'\nbatch_size = 1\n"},
      {"no_password.toml", "user = 'u'\nendpoint = 'e'\nbatch_size = 1\n"},
      {"no_endpoint.toml", "user = 'u'\npassword = 'pw'\nbatch_size = 1\n"},
      {"no_batch.toml", "user = 'u'\npassword = 'pw'\nendpoint = 'e'\n"},
      {"empty.toml", ""},
      // Types are strict: no conversion between strings, booleans, floats and integers.
      {"batch_string.toml", "user = 'u'\npassword = 'pw'\nendpoint = 'e'\nbatch_size = \"100\"\n"},
      {"batch_bool.toml", "user = 'u'\npassword = 'pw'\nendpoint = 'e'\nbatch_size = true\n"},
      {"batch_float.toml", "user = 'u'\npassword = 'pw'\nendpoint = 'e'\nbatch_size = 1.0\n"},
      {"user_int.toml", "user = 1\npassword = 'pw'\nendpoint = 'e'\nbatch_size = 1\n"},
      {"user_table.toml", "password = 'pw'\nendpoint = 'e'\nbatch_size = 1\n[user]\nname = 'u'\n"},
      {"graph_string.toml", required + "graph_id = \"1\"\n"},
      {"timeout_bool.toml", required + "connect_timeout = false\n"},
      {"name_array.toml", required + "graph_name = ['g']\n"},
      {"key_int.toml", required + "magic_key = 1\n"},
      {"pager_bool.toml", required + "pager = false\n"},
      // Unsigned 32-bit ranges.
      {"graph_negative.toml", required + "graph_id = -1\n"},
      {"graph_large.toml", required + "graph_id = 4294967296\n"},
      {"timeout_negative.toml", required + "connect_timeout = -1\n"},
      {"timeout_large.toml", required + "connect_timeout = 4294967296\n"},
      // Not TOML, or not text.
      {"duplicate.toml", required + "user = 'again'\n"},
      {"syntax.toml", required + "graph_id = \n"},
      {"batch_overflow.toml",
       "user = 'u'\npassword = 'pw'\nendpoint = 'e'\nbatch_size = 9223372036854775808\n"},
      {"latin1.toml", "user = \"Zo\xeb\"\npassword = 'pw'\nendpoint = 'e'\nbatch_size = 1\n"},
      {"binary.toml", std::string(kElfHeader)},
      {"nested.toml", required + "deep = " + std::string(100000, '[') + "\n"},
      // A configuration file is small; something this large is refused unread.
      {"huge.toml", required + "# " + std::string(5 << 20, 'x') + "\n"},
  };
  for (const Case& c : cases) {
    // Comparing with tl::unexpected holds only if the result contains an error and that error
    // equals kFileError, so a successful read fails here as well.
    EXPECT_EQ(ClientConfig::init_config(write(c.name, c.content)), tl::unexpected(kFileError))
        << c.name;
  }
  // Paths that name nothing readable; a FIFO without a writer is refused without waiting for one.
  std::filesystem::create_directory(dir_.path() / "dir.toml");
  // These names all end in .toml, so the extension check cannot be what refuses them. The last
  // path is ok.toml, a zero byte, then .toml: a C file function would stop at the zero and open
  // the existing ok.toml. The explicit length 6 keeps that zero byte in the string.
  for (const std::string& path :
       {(dir_.path() / "missing.toml").string(), (dir_.path() / "dir.toml").string(),
        dir_.make_fifo("fifo.toml").string(),
        write("ok.toml", kRequired) + std::string("\0.toml", 6)}) {
    EXPECT_EQ(ClientConfig::init_config(path), tl::unexpected(kFileError)) << path;
  }
}

// The TLS keys are read from any file that is TOML, so that they still decide the connection
// when the file's login keys are unusable, and a TLS key that cannot be used is reported by name.
TEST_F(InitConfigTest, TlsKeys) {
  const std::string required(kRequired);
  using Tls = tl::expected<TlsSettings, std::string>;
  // TLS is on in every value built here, including the cases whose file has no tls key: giving
  // tls_ca_file or tls_server_name alone turns it on.
  const auto on = [](std::optional<std::string> ca, std::optional<std::string> cert,
                     std::optional<std::string> key, std::optional<std::string> name) {
    return Tls(TlsSettings{true, std::move(ca), std::move(cert), std::move(key), std::move(name)});
  };
  // Holds the reason alone; the loop puts the path in front, since it is known only once the file
  // is written.
  const auto error = [](std::string_view reason) {
    return Tls(tl::unexpected(std::string(reason)));
  };
  struct Case {
    std::string content;
    // Two layers: the optional tells whether the text parsed as TOML, and the expected inside it
    // tells whether the TLS keys could be used.
    std::optional<Tls> tls;  // nullopt: the file is not TOML
    // False for unusable login keys and also for unusable TLS keys, even when the login keys are
    // fine: a complete file with tls = 1 is still refused.
    bool config_read;        // whether init_config succeeds
  };
  // A contradiction is an error rather than a choice: tls = false next to tls_ca_file is refused,
  // and a certificate without its key, or the reverse, is refused too.
  const std::vector<Case> cases = {
      {required, Tls(TlsSettings{}), true},
      {required + "tls = false\n", Tls(TlsSettings{}), true},
      {required + "tls = true\n", on({}, {}, {}, {}), true},
      {required + "tls_ca_file = 'ca.pem'\n", on("ca.pem", {}, {}, {}), true},
      {required + "tls_server_name = 'db'\n", on({}, {}, {}, "db"), true},
      {required + "tls = true\ntls_cert_file = 'c.pem'\ntls_key_file = 'c.key'\n",
       on({}, "c.pem", "c.key", {}), true},
      // Settings for TLS alone, with the login keys missing: the file fails, its TLS keys do not.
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
      {"password = 'pw'\ntls = 'yes'\n", error("tls must be true or false"), false},
      {required + "tls = \n", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The file name is the same for each case, so the content is what identifies a failing one.
    SCOPED_TRACE(c.content);
    const std::string path = write("tls.toml", c.content);
    // One read yields two separate results, config and tls, and either can fail while the other
    // holds a value.
    const ConfigFileRead read = ClientConfig::read_file(path);
    std::optional<Tls> expected = c.tls;
    // The first test asks whether TOML was read, the second whether its TLS keys failed. For tls =
    // 1 the expected error becomes the path followed by ": tls must be true or false".
    if (expected && !*expected) expected = error(path + ": " + expected->error());
    EXPECT_EQ(read.tls, expected);
    EXPECT_EQ(ClientConfig::init_config(path).has_value(), c.config_read);
    if (c.config_read) {
      ASSERT_TRUE(read.config);
      // The two stars unwrap the optional and then the expected, which is valid because each case
      // with config_read set holds settings. The same TLS settings must appear in the
      // configuration itself.
      EXPECT_EQ(read.config->tls, **c.tls);
    } else {
      // The configuration part keeps the general error even when read.tls names the key at fault.
      EXPECT_EQ(read.config, tl::unexpected(kFileError));
    }
  }
}

// A set variable beats the key, and the key beats the default. A wrong variable is not skipped in
// favour of a good key: csv in the file with json in the environment fails and names the variable.
TEST(OutputSettingsTest, EnvironmentOverKeysAndNamedFailures) {
  // The order matches the numbers expected below: table is 0, csv 1, tsv 2 and vertical 4.
  // Reordering the format enum would break those cases.
  const std::string accepted = " (accepted values: table, csv, tsv, jsonl, vertical)";
  struct Case {
    std::optional<std::string> key_format, key_pager;
    const char* env_format;  // nullptr: unset
    const char* env_pager;
    std::string expected;  // "format/pager", or the failure
  };
  // Letter case is forgiven but spaces are not: "csv " with its trailing space is an error.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, nullptr, nullptr, "0/"},
      {"vertical", "more", nullptr, nullptr, "4/more"},
      {"vertical", "more", "csv", "less", "1/less"},
      // An empty variable counts as unset.
      {"tsv", "more", "", "", "2/more"},
      // Names are read regardless of the case of their letters; a wrong one is shown as given.
      {"Table", std::nullopt, nullptr, nullptr, "0/"},
      {"tsv", std::nullopt, "CSV", nullptr, "1/"},
      {"VerTical", std::nullopt, nullptr, nullptr, "4/"},
      {"Tables", std::nullopt, nullptr, nullptr, "invalid output_format \"Tables\"" + accepted},
      {"csv", std::nullopt, "json", nullptr, "invalid ZEMBROVA_OUTPUT_FORMAT \"json\"" + accepted},
      {"csv", std::nullopt, "JSON", nullptr, "invalid ZEMBROVA_OUTPUT_FORMAT \"JSON\"" + accepted},
      {"csv ", std::nullopt, nullptr, nullptr, "invalid output_format \"csv \"" + accepted},
  };
  for (const Case& c : cases) {
    ClientConfig config;
    config.output_format = c.key_format;
    config.pager = c.key_pager;
    // Both variables are set or unset for each case, because the environment outlives the loop
    // pass and a value from the previous case would otherwise leak into the next.
    for (const auto& [name, value] : {std::pair{"ZEMBROVA_OUTPUT_FORMAT", c.env_format},
                                      std::pair{"ZEMBROVA_PAGER", c.env_pager}}) {
      if (value == nullptr) {
        unsetenv(name);
      } else {
        setenv(name, value, 1);
      }
    }
    // Has to come after the members and variables are set, since it lays the variables over the
    // members, and before output_settings, which judges the outcome.
    config.apply_environment();
    const auto settings = config.output_settings();
    // Folds success and failure into one string to compare. A csv variable over a vertical key,
    // with pager less over more, gives "1/less".
    const std::string got =
        settings ? std::to_string(static_cast<int>(settings->format)) + "/" + settings->pager
                 : settings.error();
    EXPECT_EQ(got, c.expected) << c.expected;
  }
  // Later tests in the same process would otherwise inherit the last case's values.
  unsetenv("ZEMBROVA_OUTPUT_FORMAT");
  unsetenv("ZEMBROVA_PAGER");
}

// Off is the default. Only the listed words count, so "3" is not taken as a true number and "yes"
// is an error, even over a valid key.
TEST(InteractiveExtrasSettingTest, EnvironmentOverKeyAndNamedFailures) {
  const std::string accepted = " (accepted values: 1, true, on, 0, false, off)";
  struct Case {
    std::optional<std::string> key;  // as kept from the file
    const char* variable;            // nullptr: unset
    std::string expected;            // "on", "off", or the failure
  };
  const std::vector<Case> cases = {
      {std::nullopt, nullptr, "off"},
      {"true", nullptr, "on"},
      {"false", "ON", "on"},
      {"true", "0", "off"},
      // An empty variable counts as unset.
      {"true", "", "on"},
      {"maybe", nullptr, "invalid interactive_extras \"maybe\"" + accepted},
      {"3", nullptr, "invalid interactive_extras \"3\"" + accepted},
      {"false", "yes", "invalid ZEMBROVA_INTERACTIVE_EXTRAS \"yes\"" + accepted},
  };
  for (const Case& c : cases) {
    ClientConfig config;
    config.interactive_extras = c.key;
    if (c.variable == nullptr) {
      unsetenv("ZEMBROVA_INTERACTIVE_EXTRAS");
    } else {
      setenv("ZEMBROVA_INTERACTIVE_EXTRAS", c.variable, 1);
    }
    config.apply_environment();
    const tl::expected<bool, std::string> on = config.interactive_extras_setting();
    // Testing `on` alone tells only whether the setting could be judged; the value needs *on. For
    // key true with variable 0, `on` holds false, so the first test passes and the second gives
    // "off".
    EXPECT_EQ(on ? (*on ? "on" : "off") : on.error(), c.expected) << c.expected;
  }
  unsetenv("ZEMBROVA_INTERACTIVE_EXTRAS");
}

// The process-wide instance is set once per process, so each check runs in a child process of
// its own (a gtest death test forks) and reports through its exit status.
TEST(ConfigInstanceTest, FirstStoreWinsAndGetReturnsIndependentCopies) {
  // Changing the copy must not reach the stored instance, and the last get names a file that does
  // not exist: once an instance is stored, the path is not needed. The empty pattern accepts any
  // error output.
  EXPECT_EXIT(
      {
        ClientConfig first = required_only();
        ClientConfig second = required_only();
        second.user = "other";
        const bool stored = ClientConfig::set_instance(first);
        const bool stored_again = ClientConfig::set_instance(second);
        ClientConfig copy = *ClientConfig::get();
        copy.user = "changed";
        copy.graph_name = "changed";
        const bool ok = stored && !stored_again && ClientConfig::get() == first &&
                        ClientConfig::get(std::string("/nonexistent.toml")) == first;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ConfigInstanceTest, ConcurrentStoresLeaveExactlyOneWinner) {
  EXPECT_EXIT(
      {
        std::vector<std::thread> threads;
        std::vector<int> stored(8, 0);
        for (int i = 0; i < 8; ++i) {
          // The index is captured by value because the loop goes on changing i while threads run.
          threads.emplace_back([i, &stored] {
            ClientConfig config = required_only();
            // Marks each configuration with its thread's index, so the winner can be recognised:
            // if thread 5 wins, the stored batch_size is 5, stored[5] must be 1 and the flags must
            // add up to 1.
            config.batch_size = i;
            // Each thread writes only its own element. That is free of data races for a vector of
            // int, but not for vector<bool>, whose elements can share a byte.
            stored[i] = ClientConfig::set_instance(config) ? 1 : 0;
          });
        }
        for (std::thread& thread : threads) thread.join();
        int winners = 0;
        for (int s : stored) winners += s;
        const std::int64_t batch = ClientConfig::get()->batch_size;
        std::exit(winners == 1 && stored[batch] == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The second child asks for get.toml, a readable file, only after a failed get. Receiving the
// first error again shows that the failure is kept and the file is not tried.
TEST_F(InitConfigTest, GetWithNothingStoredReadsTheFileOrKeepsItsFailure) {
  const std::string path = write("get.toml", kRequired);
  // Runs in its own child, so the configuration stored by this get is not there when the next
  // check starts.
  EXPECT_EXIT(std::exit(ClientConfig::get(path) == required_only() ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
  // The failure is returned, to this call and the later ones, and nothing is stored after it.
  EXPECT_EXIT(
      {
        const Result<ClientConfig> first =
            ClientConfig::get((dir_.path() / "missing.toml").string());
        const bool stored = ClientConfig::set_instance(required_only());
        const Result<ClientConfig> again = ClientConfig::get(path);
        const bool ok =
            !first && !stored && !again && again.error() == first.error() &&
            first.error().debug() == R"(ConfigFileError("Failed to read configuration file"))";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zembrova
