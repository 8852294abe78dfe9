// The option parser: the process arguments (the input cut at NUL bytes, after the program path).
// Every command line ends in options, the help screen or an error with the usage hint; options
// that were read, given again in the "--name=value" form, read the same.
#include <cstdint>
#include <string>
#include <vector>

#include "settings/options.h"
#include "support/finding.h"

namespace {

using zembrova::ClientArgs;
using zembrova::StartupEnding;

// The program name comes first because the parser is given the program path there. An option added
// to ClientArgs needs a line here too, or the round trip loses its value.
std::vector<std::string> as_long_options(const ClientArgs& args) {
  std::vector<std::string> out = {"zembrova_client"};
  // An unset option is left out, so it stays unset when read again.
  const auto add = [&](std::string_view name, const auto& member) {
    if (!member) return;
    if constexpr (std::is_same_v<std::decay_t<decltype(*member)>, std::string>) {
      out.push_back("--" + std::string(name) + "=" + *member);
    } else {
      // Numbers go out in decimal. The "=" keeps a negative value such as --batch-size=-5 in one
      // argument, apart from the options.
      out.push_back("--" + std::string(name) + "=" + std::to_string(*member));
    }
  };
  add("user", args.user);
  add("password", args.password);
  add("endpoint", args.endpoint);
  add("batch-size", args.batch_size);
  add("connect-timeout", args.connect_timeout);
  add("config-path", args.config_path);
  add("graph-id", args.graph_id);
  add("graph-name", args.graph_name);
  add("query-input", args.query_input);
  add("file", args.file);
  if (args.version) out.push_back("--version");
  return out;
}

// The views point into the caller's strings, which must live at least until the call ends.
tl::expected<ClientArgs, StartupEnding> parse(const std::vector<std::string>& arguments) {
  std::vector<std::string_view> views(arguments.begin(), arguments.end());
  return ClientArgs::parse(views);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using zembrova::fuzz::expect;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments = {"/usr/bin/zembrova_client"};
  while (!input.empty()) {
    // A doubled NUL gives an empty argument and a final one adds none: "a\0\0b\0" becomes "a", ""
    // and "b". Without a NUL the rest is one argument.
    const std::size_t end = input.find('\0');
    arguments.emplace_back(input.substr(0, end));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  auto parsed = parse(arguments);
  if (!parsed) {
    const StartupEnding& ending = parsed.error();
    // Help goes to stdout with status 0 and must match the full help text; an error goes to stderr
    // with status 2.
    const bool help = ending.status == 0 && ending.stream == StartupEnding::Stream::kStdout &&
                      ending.text == ClientArgs::help("zembrova_client");
    const bool error = ending.status == 2 && ending.stream == StartupEnding::Stream::kStderr &&
                       ending.text.ends_with("\n");
    expect(help || error, "an ending that is neither the help screen nor an error: " + ending.text);
    return 0;
  }
  auto again = parse(as_long_options(*parsed));
  // has_value is tested first, so a refused second reading is reported instead of dereferenced.
  expect(again.has_value() && *again == *parsed,
         "given again as long options, the options read differently");
  return 0;
}
