#pragma once
// Running the built console against a stand-in server, and comparing its output with the parts
// that change from run to run (timings, the wall clock) masked.

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/standin.h"
#include "support/temp.h"

namespace zembrova::testing {

// Runs the console with `args` in `dir` as working directory, so that only a configuration file
// the test wrote there is picked up.
inline ProcessResult run_console_in(const TempDir& dir, const std::vector<std::string>& args) {
  ProcessOptions options;
  options.working_directory = dir.path().string();
  return run_process(ZEMBROVA_CLIENT_BINARY, args, options);
}

// Runs the console as user "root" with password "pw" on the server's endpoint, plus `args`, in an
// empty working directory.
inline ProcessResult run_console_on(const StandinServer& server,
                                    const std::vector<std::string>& args) {
  const TempDir dir;
  std::vector<std::string> all = {"-u", "root", "-p", "pw", "-e", server.endpoint()};
  all.insert(all.end(), args.begin(), args.end());
  return run_console_in(dir, all);
}

// The output with every "spends: <n>ms" written as "spends: Nms" and the wall-clock line as
// "SystemTime { tv_sec: S, tv_nsec: NS }".
inline std::string mask_variable(std::string_view output) {
  static const std::regex spends(R"(spends: \d+ms)");
  static const std::regex wall_clock(R"(SystemTime \{ tv_sec: \d+, tv_nsec: \d+ \})");
  std::string masked = std::regex_replace(std::string(output), spends, "spends: Nms");
  return std::regex_replace(masked, wall_clock, "SystemTime { tv_sec: S, tv_nsec: NS }");
}

// The connect and welcome lines of a successful login without a configured graph name.
inline std::string welcome_lines(const StandinServer& server) {
  return "connect to db http://" + server.endpoint() +
         "\nWelcome to Zembrova\nCurrent Graph is: None\n";
}

}  // namespace zembrova::testing
