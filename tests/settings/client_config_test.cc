/*
 * Checks how a client configuration is read from a TOML file and then shared by the process. The
 * reading tests write small files into a temporary directory, pass their paths to init_config, and
 * compare the result with a whole expected ClientConfig or with one common error. The instance
 * tests cover set_instance and get, where the first outcome, a stored configuration or a failed
 * read, is kept for the life of the process. They therefore run their statements in child
 * processes, which report through the exit status.
 */
#include "settings/client_config.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp.h"

namespace zembrova {
namespace {

// Compared as a whole with the result of each failing read, so a changed kind or message breaks
// those tests.
const ErrorCode kFileError(ErrorKind::ConfigFileError, "Failed to read configuration file");

// The first bytes of an executable: not text at all.
using std::string_view_literals::operator""sv;
// The sv suffix keeps the zero bytes: made from a plain char pointer, the view would end at the
// first one, after seven bytes. The literal is split after \x7f because E is a hex digit and would
// be taken into the escape.
constexpr std::string_view kElfHeader =
    "\x7f"
    "ELF\x02\x01\x01\x00\x00\x00\xff\xfe"sv;

// Ends with a newline and opens no table, so a case can append further lines and they are still
// top-level keys.
constexpr std::string_view kRequired =
    "user = \"admin\"\npassword = \"pw\"\nendpoint = \"127.0.0.1:9000\"\nbatch_size = 100\n";

// The configuration that kRequired must produce, so the two have to change together. Fields not
// set here keep their defaults, and the comparisons thereby also check that reading leaves them
// alone.
ClientConfig required_only() {
  ClientConfig config;
  config.user = "admin";
  config.password = "pw";
  config.endpoint = "127.0.0.1:9000";
  config.batch_size = 100;
  return config;
}

// gtest builds a new fixture for each test, so files of the same name in two tests don't meet.
class InitConfigTest : public ::testing::Test {
 protected:
  std::string write(std::string_view name, std::string_view content) {
    return dir_.write_file(name, content).string();
  }

  testing::TempDir dir_;
};

// Each expected value starts from required_only() and changes just the fields its file adds.
TEST_F(InitConfigTest, ReadsTheKeysItKnows) {
  ClientConfig full = required_only();
  // The largest unsigned 32-bit value; one more, 4294967296, is among the failures of the next
  // test.
  full.graph_id = 4294967295u;
  full.graph_name = "social";
  full.connect_timeout = 0;
  full.magic_key = "";
  ClientConfig negative_batch = required_only();
  negative_batch.batch_size = -1;
  ClientConfig lowest_batch = required_only();
  // The bottom of the signed 64-bit range, which must be read without wrapping or being clamped.
  lowest_batch.batch_size = INT64_MIN;
  ClientConfig unicode = required_only();
  unicode.user = "Zoë 用户";
  ClientConfig output = required_only();
  // The file says 'JSONL' in capitals, so the format word is matched without regard to case.
  output.output.format = format::Format::kJsonl;
  output.output.pager = "less -S";
  ClientConfig extras = required_only();
  extras.interactive_extras = true;

  // The name is also the file's name on disk, so it is part of the input: .TOML and .Toml check
  // that the case of the extension doesn't matter.
  struct Case {
    std::string name;
    std::string content;
    ClientConfig expected;
  };
  const std::string required(kRequired);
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
      {"output.toml", required + "output_format = 'JSONL'\npager = 'less -S'\n", output},
      // The switch of the interactive extras, a boolean or a switch word.
      {"extras.toml", required + "interactive_extras = true\n", extras},
      {"extras_word.toml", required + "interactive_extras = 'On'\n", extras},
  };
  for (const Case& c : cases) {
    Result<ClientConfig> config = ClientConfig::init_config(write(c.name, c.content));
    // Stops the test on a failure, because the next line dereferences the result.
    ASSERT_TRUE(config) << c.name << ": " << config.error().debug();
    EXPECT_EQ(*config, c.expected) << c.name;
  }
}

// The caller can't tell a bad extension from a missing key or a syntax error by the result. The
// case name in the failure message is what identifies the input.
TEST_F(InitConfigTest, EveryFailureIsTheSameConfigFileError) {
  const std::string required(kRequired);
  struct Case {
    std::string name;
    std::string content;
  };
  // Most contents differ from a valid file in one point, so that the point alone explains the
  // refusal. Some sit just past a limit: 9223372036854775808 is one above the largest signed
  // 64-bit integer. Others are about size: 100000 open brackets would exhaust the stack of a
  // parser that recurses without a limit, and 5 << 20 makes a comment of 5242880 bytes.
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
      {"unknown_format.toml", required + "output_format = 'xml'\n"},
      {"format_array.toml", required + "output_format = ['csv']\n"},
      // A TLS key that cannot be used.
      {"tls_string.toml", required + "tls = 'yes'\n"},
      {"tls_alone.toml", required + "tls_cert_file = 'c.pem'\n"},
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
    EXPECT_EQ(ClientConfig::init_config(write(c.name, c.content)), tl::unexpected(kFileError))
        << c.name;
  }
  // Paths that name nothing readable; a FIFO without a writer is refused without waiting for one.
  std::filesystem::create_directory(dir_.path() / "dir.toml");
  // The last path has a zero byte inside: "ok.toml", the zero, then ".toml", with the length 6
  // given so that the literal isn't cut. As a string it ends in .toml, but a system call would
  // stop at the zero and open the valid ok.toml, so it has to be refused.
  for (const std::string& path :
       {(dir_.path() / "missing.toml").string(), (dir_.path() / "dir.toml").string(),
        dir_.make_fifo("fifo.toml").string(),
        write("ok.toml", kRequired) + std::string("\0.toml", 6)}) {
    EXPECT_EQ(ClientConfig::init_config(path), tl::unexpected(kFileError)) << path;
  }
}

// The process-wide instance is set once per process, so each check runs in a child process of
// its own (a gtest death test forks) and reports through its exit status.
TEST(ConfigInstanceTest, FirstStoreWinsAndGetReturnsIndependentCopies) {
  // Changing the copy must not show in the next get(), and a get() with a path returns the stored
  // configuration without minding that the file doesn't exist. The statement has to end in
  // std::exit, since a death test that runs off its end fails.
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
  // The threads start inside the child, so the parent doesn't fork while they run.
  EXPECT_EXIT(
      {
        std::vector<std::thread> threads;
        std::vector<int> stored(8, 0);
        for (int i = 0; i < 8; ++i) {
          // i is captured by value because the loop goes on changing it. Each thread writes its
          // own int element, which is no data race; the packed bits of a vector<bool> would be.
          threads.emplace_back([i, &stored] {
            ClientConfig config = required_only();
            // The batch size marks whose configuration it is. If thread 5 wins, get() gives
            // batch_size 5 and stored[5] must be 1, so the thread told that it won is the one
            // whose values were kept.
            config.batch_size = i;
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

TEST_F(InitConfigTest, GetWithNothingStoredReadsTheFileOrKeepsItsFailure) {
  // Written before the children start, so both can read it. std::exit doesn't destroy the fixture,
  // so the first child leaves dir_ in place for the second. There the valid path is passed after
  // the failed read, which shows that the kept error wins over a file that could be read.
  const std::string path = write("get.toml", kRequired);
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
