#include "support/standin.h"

#include <cstdlib>
#include <fstream>

namespace zembrova::testing {
namespace {

constexpr std::string_view kListening = "listening on 127.0.0.1:";
// Generous, because sanitizer builds start slowly on a busy machine.
constexpr std::chrono::seconds kStartTimeout{30};
constexpr std::chrono::seconds kStopTimeout{10};

}  // namespace

StandinServer::StandinServer(std::string_view scenario, const std::optional<StandinTls>& tls,
                             int port, PortUse port_use) {
  std::filesystem::path scenario_file = dir_.write_file("scenario.json", scenario);
  std::string record_file = (dir_.path() / "requests.jsonl").string();
  // --exit-with-parent: a test program that crashes or is killed leaves no server behind. The
  // server ends when the thread that started it ends, so keep servers on the test's own thread.
  std::vector<std::string> args = {
      "--port",   std::to_string(port), "--scenario",        scenario_file.string(),
      "--record", record_file,          "--exit-with-parent"};
  if (port_use == PortUse::kShared) args.push_back("--share-port");
  if (tls) {
    args.insert(args.end(), {"--tls-cert", tls->cert_file, "--tls-key", tls->key_file});
    if (!tls->client_ca_file.empty()) {
      args.insert(args.end(), {"--tls-client-ca", tls->client_ca_file});
    }
  }
  process_ = RunningProcess::start(ZEMBROVA_STANDIN_BINARY, args, ProcessOptions{}, &failure_);
  if (!process_) return;
  std::optional<std::string> line = process_->read_line(kStartTimeout);
  if (line && line->starts_with(kListening)) {
    port_ = std::atoi(line->c_str() + kListening.size());
  }
  if (port_ <= 0) {
    port_ = 0;
    failure_ = "the stand-in server did not start (first line: " + line.value_or("none") +
               "): " + stop().describe();
    return;
  }
  endpoint_ = "127.0.0.1:" + std::to_string(port_);
}

StandinServer::~StandinServer() { stop(); }

ProcessResult StandinServer::stop(int signal) {
  if (!process_) return {};
  ProcessResult result = process_->stop(signal, kStopTimeout);
  process_.reset();
  return result;
}

std::vector<nlohmann::json> StandinServer::requests(std::string_view method) const {
  std::vector<nlohmann::json> result;
  std::ifstream stream(dir_.path() / "requests.jsonl");
  std::string line;
  while (std::getline(stream, line)) {
    nlohmann::json request = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    // A line that is not an object is kept, so that the test sees the broken record.
    if (method.empty() || !request.is_object() || request.value("method", "") == method) {
      result.push_back(std::move(request));
    }
  }
  return result;
}

}  // namespace zembrova::testing
