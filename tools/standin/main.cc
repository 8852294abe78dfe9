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

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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
  // TLS: served when a certificate and its key are given; a client CA makes client certificates
  // signed by it required.
  std::string tls_cert;
  std::string tls_key;
  std::string tls_client_ca;
  bool exit_with_parent = false;
  bool share_port = false;
};

[[noreturn]] void usage_error(const std::string& message) {
  std::cerr << "zembrova_standin: " << message << "\n"
            << "usage: zembrova_standin --scenario FILE [--port N] [--record FILE] "
               "[--tls-cert FILE --tls-key FILE [--tls-client-ca FILE]] [--exit-with-parent] "
               "[--share-port]\n";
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
    if (arg == "--share-port") {
      options.share_port = true;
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
    } else if (arg == "--tls-cert") {
      options.tls_cert = value;
    } else if (arg == "--tls-key") {
      options.tls_key = value;
    } else if (arg == "--tls-client-ca") {
      options.tls_client_ca = value;
    } else {
      usage_error("unknown option " + arg);
    }
  }
  if (options.scenario.empty()) usage_error("--scenario is required");
  if (options.tls_cert.empty() != options.tls_key.empty()) {
    usage_error("--tls-cert and --tls-key go together");
  }
  if (!options.tls_client_ca.empty() && options.tls_cert.empty()) {
    usage_error("--tls-client-ca needs --tls-cert and --tls-key");
  }
  return options;
}

// Ends the stand-in once it has stopped serving, without gRPC's library teardown that destroying
// the server and its builder would start: that joins gRPC's executor thread, which may still sit in
// the poll of up to 10 s that gRPC runs to cover a write that filled the socket (a response of a
// few MiB), however long ago the write was done. Sanitizer builds run their leak check first.
[[noreturn]] void end_process(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
  __lsan_do_leak_check();  // otherwise done at exit, which _Exit skips
#endif
  std::_Exit(status);
}

std::string read_file(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) usage_error("cannot read " + path);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

// Clear text, or TLS with the given certificate (and client certificates required when a client
// CA is given).
std::shared_ptr<grpc::ServerCredentials> server_credentials(const Options& options) {
  if (options.tls_cert.empty()) return grpc::InsecureServerCredentials();
  grpc::SslServerCredentialsOptions tls;
  tls.pem_key_cert_pairs.push_back({read_file(options.tls_key), read_file(options.tls_cert)});
  if (!options.tls_client_ca.empty()) {
    tls.pem_root_certs = read_file(options.tls_client_ca);
    tls.client_certificate_request = GRPC_SSL_REQUEST_AND_REQUIRE_CLIENT_CERTIFICATE_AND_VERIFY;
  }
  return grpc::SslServerCredentials(tls);
}

// Serves the scenario until SIGTERM or SIGINT, then ends the process.
[[noreturn]] void serve(const Options& options) {
  auto scenario = load_scenario(read_file(options.scenario));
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
  builder.AddListeningPort("127.0.0.1:" + options.port, server_credentials(options), &port);
  // gRPC sets SO_REUSEPORT unless told not to, and two servers could then share a fixed port
  // unnoticed: only --share-port lets another socket that asks for it hold the port as well.
  builder.AddChannelArgument(GRPC_ARG_ALLOW_REUSEPORT, options.share_port ? 1 : 0);
  builder.RegisterCallbackGenericService(&service);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  if (!server || port == 0) {
    std::cerr << "zembrova_standin: cannot listen on 127.0.0.1:" << options.port << "\n";
    end_process(1);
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
  // Returns once every call has ended: all requests are recorded by then.
  server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(1));
  recorder.reset();
  end_process(0);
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
  zembrova::standin::serve(options);
}
