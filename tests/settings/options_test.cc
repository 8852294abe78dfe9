/*
 * Checks how command lines become ClientArgs or a StartupEnding, which carries a text, an output
 * stream and an exit status. Each test runs a table of argument lists through parse and compares
 * the whole result, so a member set by mistake or a changed character in a message fails the case.
 * Lines expected to end the run go through ending_of, which turns either outcome into a
 * StartupEnding; accepted lines are compared as ClientArgs. The tests share only constants and
 * helpers, so they can run in any order.
 */
#include "settings/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/command_lines.h"

namespace zembrova {
namespace {

using Stream = StartupEnding::Stream;
using testing::joined;
using testing::parse;

// The ending of a command line expected not to parse; a parsed one gives status -1.
StartupEnding ending_of(const tl::expected<ClientArgs, StartupEnding>& parsed) {
  // Status -1 matches none of the expected endings, which use 0 for help and 2 for errors, so a
  // line that parses by mistake fails the comparison. Testing the result first also matters
  // because error() may not be read while a value is held.
  return parsed ? StartupEnding{"(parsed)", StartupEnding::Stream::kStdout, -1} : parsed.error();
}

// The screen is compared character for character, column padding included. Adjacent literals join
// into one string, so a screen line ends only at \n: the endpoint's description is split over two
// literals but prints as one line, and the space before the split has to stay.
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

// Parsing stops at the first request for help, so what follows is not judged: the unknown --bogus
// after -h and the missing value of --user after --help raise no error. In -vh the request is
// found inside a cluster of short options, after -v. The reverse order, --bogus before -h, is an
// error and stands in InvalidCommandLines.
TEST(ClientArgsParse, HelpScreenWhereverTheRequestComesFirst) {
  const StartupEnding help{kHelp, Stream::kStdout, 0};
  for (const std::vector<std::string_view>& args : std::vector<std::vector<std::string_view>>{
           {"--help"}, {"-h"}, {"-u", "x", "-vh"}, {"-h", "--bogus"}, {"--help", "--user"}}) {
    EXPECT_EQ(ending_of(parse(args)), help) << joined(args);
  }
  // The usage line names the program by the last component of its path.
  const std::vector<std::string_view> bare = {"zc", "-h"};
  // ClientArgs::parse takes the program name as its first element, so "zc" here is not an
  // argument. Comparing the head is enough, since the loop above has compared the full screen.
  EXPECT_TRUE(ending_of(ClientArgs::parse(bare)).text.starts_with("Usage: zc [OPTIONS]\n\n"));
}

TEST(ClientArgsParse, AcceptedCommandLines) {
  // Gives a value to every option of the help screen except --help. Two cases expect this same
  // object, one with long options and separate values, the other with attached values and short
  // forms, so both spellings must agree. A new option belongs here and in both cases.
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

  // Builds the expected result with one member set and the rest at their defaults, so a case also
  // proves that parsing touched nothing else. The member is a pointer to member, which lets one
  // lambda serve text and number fields.
  auto with = [](auto member, auto value) {
    ClientArgs args;
    args.*member = value;
    return args;
  };
  // The lambda sets a single member, so the version flag is added by hand. It is expected for -vu
  // a and -vua: after the flag v, the option u takes the rest of its cluster, or the next argument
  // if nothing is left.
  ClientArgs user_and_version = with(&ClientArgs::user, "a");
  user_and_version.version = true;

  struct Case {
    std::vector<std::string_view> args;
    ClientArgs expected;
  };
  // The numeric cases sit on the limits: batch_size takes the full signed 64-bit range, graph_id
  // runs from 0 to 4294967295. Leading zeros stay decimal, so 007 gives 7. The bytes \xff\xfe are
  // not valid UTF-8 and must still arrive unchanged.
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
    // ASSERT ends the test here because dereferencing a failed result below would be undefined.
    // The streamed message, with its call to error(), is evaluated only when the assertion fails.
    ASSERT_TRUE(parsed) << joined(c.args) << "\n" << parsed.error().text;
    EXPECT_EQ(*parsed, c.expected) << joined(c.args);
  }
}

TEST(ClientArgsParse, InvalidCommandLines) {
  // Appended in the table to unexpected arguments only; an unexpected value, as in --version=1,
  // goes without it.
  const std::string usage = "\n\nUsage: zembrova_client [OPTIONS]";
  const std::string hint = "\n\nFor more information, try '--help'.\n";
  struct Case {
    std::vector<std::string_view> args;
    std::string first_line;  // the error line; unexpected arguments also get the usage line
  };
  // Numbers fail in two ways: 4294967296 is read but lies one past the range of graph_id, while
  // 99999999999999999999 does not fit the integer type at all. For +04294967296 the message quotes
  // the argument as typed, then the number without sign and zero. A repeated option is reported
  // before its second value is examined, so --graph-id x after --graph-id 1 is not called an
  // invalid digit.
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
    // The hint closes every error, so it is added here and not in the table. The parentheses
    // around StartupEnding keep the commas inside its braces from splitting the macro's arguments.
    EXPECT_EQ(ending_of(parse(c.args)), (StartupEnding{c.first_line + hint, Stream::kStderr, 2}))
        << joined(c.args);
  }
}

}  // namespace
}  // namespace zembrova
