// zembrova_standin: a stand-in for the query server, answering from a scenario file.
// Usage and scenario format: README.md.

#include <grpcpp/grpcpp.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "recorder.h"
#include "responder.h"
#include "scenario.h"
#include "service.h"

namespace zembrova::standin {
namespace {

constexpr int kUsageError = 2;

struct Options {
  std::string port = "0";
  std::string scenario;
  std::string record;
  bool exit_with_parent = false;
};

[[noreturn]] void usage_error(const std::string& message) {
  std::cerr << "zembrova_standin: " << message << "\n"
            << "usage: zembrova_standin --scenario FILE [--port N] [--record FILE] "
               "[--exit-with-parent]\n";
  std::exit(kUsageError);
}

Options parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--exit-with-parent") {
      options.exit_with_parent = true;
      continue;
    }
    if (i + 1 >= argc) usage_error("missing value after " + arg);
    std::string value = argv[++i];
    if (arg == "--port") {
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
          std::stoul(value.substr(0, 6)) > 65535) {
        usage_error("invalid port " + value);
      }
      options.port = value;
    } else if (arg == "--scenario") {
      options.scenario = value;
    } else if (arg == "--record") {
      options.record = value;
    } else {
      usage_error("unknown option " + arg);
    }
  }
  if (options.scenario.empty()) usage_error("--scenario is required");
  return options;
}

int run(const Options& options) {
  std::ifstream stream(options.scenario, std::ios::binary);
  if (!stream) usage_error("cannot read " + options.scenario);
  std::ostringstream text;
  text << stream.rdbuf();
  auto scenario = load_scenario(text.str());
  if (!scenario) usage_error(options.scenario + ": " + scenario.error());

  std::unique_ptr<Recorder> recorder;
  if (!options.record.empty()) {
    auto opened = Recorder::open(options.record);
    if (!opened) usage_error(opened.error());
    recorder = std::move(*opened);
  }
  Responder responder(std::move(*scenario));
  StandinService service(responder, recorder.get());

  grpc::ServerBuilder builder;
  int port = 0;
  builder.AddListeningPort("127.0.0.1:" + options.port, grpc::InsecureServerCredentials(), &port);
  // Without this gRPC sets SO_REUSEPORT, and two servers could share a fixed port unnoticed.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, 0);
  builder.RegisterCallbackGenericService(&service);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (!server || port == 0) {
    std::cerr << "zembrova_standin: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", port);
  std::fflush(stdout);

  // SIGTERM and SIGINT are blocked in every thread (see main) and taken here.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  int signal = 0;
  sigwait(&stop_signals, &signal);
  server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
  return 0;
}

}  // namespace
}  // namespace zembrova::standin

int main(int argc, char** argv) {
  // glibc returns large freed blocks to the kernel at once, and the next batch then page-faults
  // its buffers in again, which costs more than sending them. Keep freed memory in the process.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);

  // Block the stop signals before gRPC starts its threads, so that only sigwait receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  zembrova::standin::Options options = zembrova::standin::parse_options(argc, argv);
  if (options.exit_with_parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) return 0;  // the parent is already gone
  }
  return zembrova::standin::run(options);
}
