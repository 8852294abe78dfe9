#pragma once
// StandinServer: runs the stand-in query server (tools/standin) for one test. The scenario is
// JSON text in the format of tools/standin/README.md.
//
//   StandinServer server(R"({"statements": [...]})");
//   ASSERT_TRUE(server.ok()) << server.failure();
//   ... run the console with -e server.endpoint() ...
//   EXPECT_EQ(server.requests("Query").size(), 2u);

#include <signal.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/process.h"
#include "support/temp.h"

namespace zembrova::testing {

// What a server serving TLS is given: its certificate and key, and optionally a CA whose
// certificates it then requires of every client.
struct StandinTls {
  std::string cert_file;
  std::string key_file;
  std::string client_ca_file;  // empty: no client certificate asked for
};

// Whether the server's port is its alone, or shared with other sockets that ask for it
// (SO_REUSEPORT), such as a PortKeeper (port_keeper.h) that holds it while the server restarts.
enum class PortUse { kAlone, kShared };

class StandinServer {
 public:
  // Writes the scenario to a temporary file and starts the server on the loopback port `port`,
  // or on a free one when it is 0, serving clear text or, with `tls`, TLS only. Waits until it
  // listens (or has failed: see ok()). The server also ends when the thread that created this
  // object ends.
  explicit StandinServer(std::string_view scenario,
                         const std::optional<StandinTls>& tls = std::nullopt, int port = 0,
                         PortUse port_use = PortUse::kAlone);
  // Stops the server if it still runs.
  ~StandinServer();
  StandinServer(const StandinServer&) = delete;
  StandinServer& operator=(const StandinServer&) = delete;

  // True when the server is listening.
  bool ok() const { return port_ != 0; }
  // Why the server is not listening: the reason and the server's own output.
  const std::string& failure() const { return failure_; }
  int port() const { return port_; }
  // "127.0.0.1:PORT", the form the console's endpoint option takes.
  const std::string& endpoint() const { return endpoint_; }
  // The requests the server has answered so far, in arrival order, optionally only those of one
  // method ("Login", "Query", "Logout"). Each is an object with "method", "request" (the decoded
  // message, see the README) and "hex" (the request bytes).
  std::vector<nlohmann::json> requests(std::string_view method = {}) const;
  // Stops the server now and returns its exit status and output: with SIGTERM it shuts down as
  // asked (telling its clients with a GOAWAY), with SIGKILL it dies as in a crash.
  ProcessResult stop(int signal = SIGTERM);

 private:
  TempDir dir_;
  std::unique_ptr<RunningProcess> process_;
  int port_ = 0;
  std::string endpoint_;
  std::string failure_;
};

}  // namespace zembrova::testing
