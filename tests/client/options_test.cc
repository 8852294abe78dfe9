/*
 * Turns argument lists into ClientArgs and those into a ClientConfig, and checks both steps by
 * comparing whole values. A step that stops gives a StartupEnding of text, stream and status, so
 * help screens and refusals compare with == just as successes do. Tests of the first step go
 * through parse and ending_of and touch no files. Those of the second call build_config on an
 * accepted command line, with configuration files from the temporary directory of the
 * BuildConfigTest fixture. The last test goes on to use_arg_init_config, which stores the result.
 */
#include "client/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp.h"

namespace zembrova {
namespace {

using Stream = StartupEnding::Stream;

}  // namespace

// gtest finds this overload by argument-dependent lookup, which searches the namespace of
// StartupEnding but not an unnamed namespace inside it. Moved into the unnamed namespace around
// it, the function would no longer shape the failure messages.
void PrintTo(const StartupEnding& ending, std::ostream* out) {
  *out << "{status " << ending.status
       << (ending.stream == StartupEnding::Stream::kStdout ? ", stdout: " : ", stderr: ")
       << ::testing::PrintToString(ending.text) << "}";
}

namespace {

// ClientArgs::parse takes the program path as its first element. The tables leave it out and this
// puts it in front: {"-h"} becomes {"/opt/bin/zembrova_client", "-h"}. The usage texts expected
// below depend on the last component of that path.
tl::expected<ClientArgs, StartupEnding> parse(std::vector<std::string_view> args) {
  args.insert(args.begin(), "/opt/bin/zembrova_client");
  return ClientArgs::parse(args);
}

// The ending of a command line expected not to parse; a parsed one gives status -1.
StartupEnding ending_of(const tl::expected<ClientArgs, StartupEnding>& parsed) {
  // error() may not be called on a parsed result. The tables expect status 0 or 2, so the -1 makes
  // a wrongly accepted line fail the comparison.
  return parsed ? StartupEnding{"(parsed)", StartupEnding::Stream::kStdout, -1} : parsed.error();
}

// Brackets keep empty and blank arguments visible in failure messages: {"-p", ""} gives [-p][].
std::string joined(const std::vector<std::string_view>& args) {
  std::string text;
  for (std::string_view arg : args) text += "[" + std::string(arg) + "]";
  return text;
}

// Compared byte for byte, so a change to an option's name, value name or description has to be
// made here too. Adjacent literals are joined, so a description split across two source lines is
// still one line of output. The description column leaves two spaces after the longest entry,
// --connect-timeout <CONNECT_TIMEOUT>.
constexpr const char* kHelp =
    "Usage: zembrova_client [OPTIONS]\n"
    "\n"
    "Options:\n"
    "  -u, --user <USER>                        Login User Name\n"
    "  -p, --password <PASSWORD>                Login User Password\n"
    "  -e, --endpoint <ENDPOINT>                The IP address and port of the service node that "
    "needs to be logged in\n"
    "      --batch-size <BATCH_SIZE>            The maximum number of rows that the client reads "
    "data from the server at a time\n"
    "      --connect-timeout <CONNECT_TIMEOUT>  in seconds\n"
    "      --config-path <CONFIG_PATH>          The specified configuration file path\n"
    "      --graph-id <GRAPH_ID>                Specify a graph_id, Mainly used for TCK testing\n"
    "      --graph-name <GRAPH_NAME>            Specify a graph_name, Mainly used for TCK testing\n"
    "  -q, --query-input <QUERY_INPUT>          query text. Client specific, only effective on "
    "the client\n"
    "  -f, --file <FILE>                        query text file. Client specific, only effective "
    "on the client\n"
    "  -v, --version\n"
    "  -h, --help                               Print help\n";

// Arguments are handled from left to right and a help request ends the parsing at once, so the
// --bogus and the valueless --user after it go unreported. In -vh the letters are separate flags,
// and the h still counts after the v.
TEST(ClientArgsParse, HelpScreenWhereverTheRequestComesFirst) {
  const StartupEnding help{kHelp, Stream::kStdout, 0};
  for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
           {"--help"}, {"-h"}, {"-u", "x", "-vh"}, {"-h", "--bogus"}, {"--help", "--user"}}) {
    EXPECT_EQ(ending_of(parse(args)), help) << joined(args);
  }
  // The usage line names the program by the last component of its path.
  const std::vector<std::string_view> bare = {"zc", "-h"};
  EXPECT_TRUE(ending_of(ClientArgs::parse(bare)).text.starts_with("Usage: zc [OPTIONS]\n\n"));
}

// Whole ClientArgs are compared, so a case also fails if an option it did not give gets set. Two
// spellings lead to the same everything. In the second, -q takes its value straight after the
// letter, while -f=q.txt drops one equals sign and gives q.txt.
TEST(ClientArgsParse, AcceptedCommandLines) {
  ClientArgs everything;
  everything.user = "admin";
  everything.password = "secret";
  everything.endpoint = "127.0.0.1:9000";
  everything.batch_size = 100;
  everything.connect_timeout = 5;
  everything.config_path = "c.toml";
  everything.graph_id = 7;
  everything.graph_name = "g";
  everything.query_input = "MATCH (n) RETURN n;";
  everything.file = "q.txt";
  everything.version = true;

  // Sets one field through a pointer to member and leaves the others as a new ClientArgs has them.
  // A given 0 or empty string is not the same as no option: build_config lets it replace the
  // file's value.
  auto with = [](auto member, auto value) {
    ClientArgs args;
    args.*member = value;
    return args;
  };
  ClientArgs user_and_version = with(&ClientArgs::user, "a");
  user_and_version.version = true;

  struct Case {
    std::vector<std::string_view> args;
    ClientArgs expected;
  };
  // In a cluster, flags are read letter by letter until one that takes a value: -vua is -v and
  // then -u with the rest, "a", while -vu takes the next argument. Numbers are decimal even with
  // leading zeros, so 007 is 7. batch_size covers the signed 64-bit range and graph_id runs from 0
  // to 4294967295, with both ends tested.
  const std::vector<Case> cases = {
      {{}, ClientArgs{}},
      {{"--user",
        "admin",
        "--password",
        "secret",
        "--endpoint",
        "127.0.0.1:9000",
        "--batch-size",
        "100",
        "--connect-timeout",
        "5",
        "--config-path",
        "c.toml",
        "--graph-id",
        "7",
        "--graph-name",
        "g",
        "--query-input",
        "MATCH (n) RETURN n;",
        "--file",
        "q.txt",
        "--version"},
       everything},
      {{"-u", "admin", "-p", "secret", "-e", "127.0.0.1:9000", "--batch-size=100",
        "--connect-timeout=5", "--config-path=c.toml", "--graph-id=7", "--graph-name=g",
        "-qMATCH (n) RETURN n;", "-f=q.txt", "-v"},
       everything},
      // Values are taken as given: empty, blank, "-" alone, or containing "=".
      {{"--password="}, with(&ClientArgs::password, "")},
      {{"-p", ""}, with(&ClientArgs::password, "")},
      {{"-p="}, with(&ClientArgs::password, "")},
      {{"-e", " host:1 "}, with(&ClientArgs::endpoint, " host:1 ")},
      {{"-f", "-"}, with(&ClientArgs::file, "-")},
      {{"--query-input=a=b"}, with(&ClientArgs::query_input, "a=b")},
      {{"-u", "\xff\xfe"}, with(&ClientArgs::user, "\xff\xfe")},
      {{"-vu", "a"}, user_and_version},
      {{"-vua"}, user_and_version},
      // A negative number is a value only when attached.
      {{"--batch-size=-5"}, with(&ClientArgs::batch_size, -5)},
      {{"--batch-size=+7"}, with(&ClientArgs::batch_size, 7)},
      {{"--batch-size=-9223372036854775808"}, with(&ClientArgs::batch_size, INT64_MIN)},
      {{"--batch-size", "9223372036854775807"}, with(&ClientArgs::batch_size, INT64_MAX)},
      {{"--graph-id", "0"}, with(&ClientArgs::graph_id, 0u)},
      {{"--graph-id", "4294967295"}, with(&ClientArgs::graph_id, 4294967295u)},
      {{"--connect-timeout", "007"}, with(&ClientArgs::connect_timeout, 7u)},
      {{"--"}, ClientArgs{}},
  };
  for (const Case& c : cases) {
    tl::expected<ClientArgs, StartupEnding> parsed = parse(c.args);
    ASSERT_TRUE(parsed) << joined(c.args) << "\n" << parsed.error().text;
    EXPECT_EQ(*parsed, c.expected) << joined(c.args);
  }
}

TEST(ClientArgsParse, InvalidCommandLines) {
  // usage has no newline at its end because hint begins with its own. For -x the whole text is the
  // error line, a blank line, the usage line, a blank line and the hint.
  const std::string usage = "\n\nUsage: zembrova_client [OPTIONS]";
  const std::string hint = "\n\nFor more information, try '--help'.\n";
  // Names must match exactly: --USER differs in case and --use is not taken as short for --user.
  // There are no positional arguments, so a lone - is unexpected here, although it is accepted as
  // the value of -f. In a cluster the message names just the failing letter, -x for -vx, and a
  // multi-byte character is reported whole.
  struct Case {
    std::vector<std::string_view> args;
    std::string first_line;  // the error line; unexpected arguments also get the usage line
  };
  // Numbers pass two checks. The text is first read as a wider number, then --connect-timeout and
  // --graph-id are held to 0..=4294967295. So 4294967296 is out of range, but 99999999999999999999
  // is already too large to read. A message quotes the argument as typed and then the number read,
  // hence +04294967296 and 4294967296. A repeated option is refused before its value is looked at,
  // so --graph-id 1 --graph-id x complains of the repetition and not of x.
  const std::vector<Case> cases = {
      {{"--bogus"}, "error: unexpected argument '--bogus' found" + usage},
      {{"--bogus=1"}, "error: unexpected argument '--bogus' found" + usage},
      {{"--USER", "a"}, "error: unexpected argument '--USER' found" + usage},
      {{"--use", "a"}, "error: unexpected argument '--use' found" + usage},
      {{"extra"}, "error: unexpected argument 'extra' found" + usage},
      {{"-u", "a", "b"}, "error: unexpected argument 'b' found" + usage},
      {{"-"}, "error: unexpected argument '-' found" + usage},
      {{"-x"}, "error: unexpected argument '-x' found" + usage},
      {{"-vx"}, "error: unexpected argument '-x' found" + usage},
      {{"-v\xc3\xa9"}, "error: unexpected argument '-\xc3\xa9' found" + usage},
      {{"--", "-v"}, "error: unexpected argument '-v' found" + usage},
      // A separate argument starting with "-" is read as an option, never as a value.
      {{"--batch-size", "-5"}, "error: unexpected argument '-5' found" + usage},
      {{"--user"}, "error: a value is required for '--user <USER>' but none was supplied"},
      {{"-u"}, "error: a value is required for '--user <USER>' but none was supplied"},
      {{"-u", "--password", "x"},
       "error: a value is required for '--user <USER>' but none was supplied"},
      {{"-q", "-v"},
       "error: a value is required for '--query-input <QUERY_INPUT>' but none was supplied"},
      {{"-f", "--"}, "error: a value is required for '--file <FILE>' but none was supplied"},
      {{"-u", "-h"}, "error: a value is required for '--user <USER>' but none was supplied"},
      {{"--batch-size", "abc"},
       "error: invalid value 'abc' for '--batch-size <BATCH_SIZE>': invalid digit found in string"},
      {{"--batch-size="},
       "error: invalid value '' for '--batch-size <BATCH_SIZE>': invalid digit found in string"},
      {{"--batch-size", " 1"},
       "error: invalid value ' 1' for '--batch-size <BATCH_SIZE>': invalid digit found in string"},
      {{"--batch-size", "1.5"},
       "error: invalid value '1.5' for '--batch-size <BATCH_SIZE>': invalid digit found in string"},
      {{"--batch-size=-"},
       "error: invalid value '-' for '--batch-size <BATCH_SIZE>': invalid digit found in string"},
      {{"--batch-size", "9223372036854775808"},
       "error: invalid value '9223372036854775808' for '--batch-size <BATCH_SIZE>': number too "
       "large to fit in target type"},
      {{"--batch-size=-9223372036854775809"},
       "error: invalid value '-9223372036854775809' for '--batch-size <BATCH_SIZE>': number too "
       "small to fit in target type"},
      {{"--connect-timeout=-1"},
       "error: invalid value '-1' for '--connect-timeout <CONNECT_TIMEOUT>': -1 is not in "
       "0..=4294967295"},
      {{"--graph-id", "4294967296"},
       "error: invalid value '4294967296' for '--graph-id <GRAPH_ID>': 4294967296 is not in "
       "0..=4294967295"},
      {{"--graph-id", "+04294967296"},
       "error: invalid value '+04294967296' for '--graph-id <GRAPH_ID>': 4294967296 is not in "
       "0..=4294967295"},
      {{"--graph-id", "99999999999999999999"},
       "error: invalid value '99999999999999999999' for '--graph-id <GRAPH_ID>': number too large "
       "to fit in target type"},
      {{"--graph-id", "1x"},
       "error: invalid value '1x' for '--graph-id <GRAPH_ID>': invalid digit found in string"},
      {{"-u", "a", "--user", "b"},
       "error: the argument '--user <USER>' cannot be used multiple times"},
      {{"--graph-id", "1", "--graph-id", "x"},
       "error: the argument '--graph-id <GRAPH_ID>' cannot be used multiple times"},
      {{"-v", "--version"}, "error: the argument '--version' cannot be used multiple times"},
      {{"--version=1"}, "error: unexpected value '1' for '--version' found; no more were expected"},
      {{"-v=1"}, "error: unexpected value '1' for '--version' found; no more were expected"},
      // The first problem in argument order decides.
      {{"--bogus", "-h"}, "error: unexpected argument '--bogus' found" + usage},
      {{"--graph-id", "x", "--bogus"},
       "error: invalid value 'x' for '--graph-id <GRAPH_ID>': invalid digit found in string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ending_of(parse(c.args)), (StartupEnding{c.first_line + hint, Stream::kStderr, 2}))
        << joined(c.args);
  }
}

// build_config: validation, the configuration file and the options' precedence.
class BuildConfigTest : public ::testing::Test {
 protected:
  // The argument lists hold string_views, so callers keep the returned path in a named string that
  // outlives the cases using it.
  std::string write(std::string_view name, std::string_view content) {
    return dir_.write_file(name, content).string();
  }
  // Has to stay above missing_, whose initializer calls dir_.path(): members are initialized in
  // the order of their declaration.
  testing::TempDir dir_;
  const std::string missing_ = (dir_.path() / "missing.toml").string();
  // The endings of build_config.
  const StartupEnding no_password_{
      "Validation error: Password is required when providing a user.\n", Stream::kStderr, 1};
  const StartupEnding no_user_{"Validation error: User is required when providing a password.\n",
                               Stream::kStderr, 1};
  // The result when neither the file nor the options make a complete login. It goes to stdout with
  // status 0, whereas the validation endings use stderr and 1.
  const StartupEnding configure_{
      "Please config parameters in config/client_config.toml, or type -h for command line "
      "options\n",
      Stream::kStdout, 0};
};

TEST_F(BuildConfigTest, EndingsBeforeAnyConfigurationIsStored) {
  const std::string complete =
      write("complete.toml", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\n");
  // Lacks batch_size, which a file needs to be usable. An option does not make up for it:
  // --batch-size 9 with this file still ends in configure_.
  const std::string no_batch =
      write("no_batch.toml", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\n");
  // Same content as complete.toml, so the refusal can come only from the extension. Its case does
  // not matter, as full.TOML is read in the next test.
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
    tl::expected<ClientConfig, StartupEnding> config = args->build_config();
    ASSERT_FALSE(config) << joined(c.args);
    EXPECT_EQ(config.error(), c.expected) << joined(c.args);
  }
}

TEST_F(BuildConfigTest, OptionsOverrideFileOverridesDefaults) {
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
  // Empty and zero are real values here: --password= replaces file-pw, --connect-timeout 0
  // replaces 3 and --graph-id 0 replaces 9. Testing an option for being nonzero or non-empty,
  // instead of for being given, would let the file's values through.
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
    tl::expected<ClientConfig, StartupEnding> config = args->build_config();
    ASSERT_TRUE(config) << joined(c.args) << "\n" << config.error().text;
    EXPECT_EQ(*config, c.expected) << joined(c.args);
  }
}

// ZEMBROVA_PASSWORD (passed in as environment_password) stands for a missing password option.
TEST_F(BuildConfigTest, PasswordFromTheEnvironment) {
  const std::string complete =
      write("complete.toml",
            "user = 'file-user'\npassword = 'file-pw'\nendpoint = 'h:1'\nbatch_size = 5\n");
  const std::string no_password =
      write("no_password.toml", "user = 'file-user'\nendpoint = 'h:1'\nbatch_size = 5\n");
  using Password = tl::expected<std::string, StartupEnding>;
  struct Case {
    std::vector<std::string_view> args;
    // nullopt is an unset variable. An empty string is a set one and counts as a password, so it
    // completes no_password.toml and replaces file-pw.
    std::optional<std::string> variable;
    Password expected;  // the configured password, or the ending
  };
  // The order is option, variable, file: with env set, -p opt gives opt, and no option gives env
  // in place of file-pw. The variable does not supply a user, so -p x alone is still refused.
  // Whether a file is complete depends on the file and the variable but not on -p: with
  // no_password.toml, -u a -p opt gives opt when the variable is set and configure_ when it is
  // not.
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
    tl::expected<ClientConfig, StartupEnding> config = args->build_config(c.variable);
    // map takes the password out of a configuration and passes an ending through unchanged, so one
    // comparison covers both kinds of result.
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
  EXPECT_EQ(args->build_config("env"), completed);
}

TEST_F(BuildConfigTest, TlsKeysOfTheFile) {
  // A CA file alone turns TLS on: defaults_over_tls expects enabled to be true without a tls key.
  // The file has no login keys and cannot complete a login, but its TLS keys still apply over the
  // defaults when the options bring user, password and endpoint.
  const std::string tls_only = write("tls_only.toml", "tls_ca_file = 'ca.pem'\n");
  const std::string ill_typed = write(
      "ill_typed.toml", "user = 'u'\npassword = 'p'\nendpoint = 'h:1'\nbatch_size = 5\ntls = 1\n");
  ClientConfig defaults_over_tls;
  defaults_over_tls.user = "u";
  defaults_over_tls.password = "p";
  defaults_over_tls.endpoint = "e:2";
  defaults_over_tls.tls = TlsSettings{.enabled = true, .ca_file = "ca.pem"};
  // Unlike a missing or incomplete file, one with a wrongly typed tls key stops the start even
  // when the options alone would do.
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
    EXPECT_EQ(args->build_config(std::nullopt), c.expected) << joined(c.args);
  }
}

// use_arg_init_config stores the configuration once per process, so each check runs in a child
// process of its own (a gtest death test forks) and reports through its exit status. An ending is
// returned to the caller, unprinted, and leaves nothing stored.
TEST_F(BuildConfigTest, UseArgInitConfigStoresTheConfigurationOrReturnsTheEnding) {
  const tl::expected<ClientArgs, StartupEnding> refused = parse({"-p", "x"});
  ASSERT_TRUE(refused);
  // set_instance serves as the probe: its success after the refusal shows that nothing had been
  // stored. It has to come last, as it stores a configuration itself.
  const auto refused_stores_nothing = [&] {
    const tl::expected<void, StartupEnding> used = refused->use_arg_init_config();
    return !used && used.error() == no_user_ && ClientConfig::set_instance(ClientConfig{});
  };
  // The lambda runs in the child, which leaves the test program's own store empty for the next
  // check. The pattern ^$ demands that the child wrote nothing to stderr, so an ending printed
  // there would fail the test even with status 0.
  EXPECT_EXIT(std::exit(refused_stores_nothing() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
  const tl::expected<ClientArgs, StartupEnding> given =
      parse({"-u", "u", "-p", "p", "-e", "h:1", "--config-path", missing_});
  ASSERT_TRUE(given);
  // The && fixes the order: get() is reached only after use_arg_init_config has succeeded.
  // Comparing with *built shows that it stores what build_config gives, here the defaults with the
  // three options.
  const auto given_is_stored = [&] {
    const tl::expected<ClientConfig, StartupEnding> built = given->build_config();
    return built && given->use_arg_init_config() && ClientConfig::get() == *built;
  };
  EXPECT_EXIT(std::exit(given_is_stored() ? 0 : 1), ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace zembrova
