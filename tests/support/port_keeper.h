#pragma once
// PortKeeper: holds a loopback port while the stand-in server that listens on it is away, so that
// no other program (another test under `ctest -j`) can take it before the server is back. The
// server shares the port (StandinServer with PortUse::kShared), so the keeper can take hold of it
// before the server stops and let go once the next one listens. Every connection made to the port
// meanwhile is accepted and closed at once, so that a client's attempt fails as soon as it is
// made, as at a port where nothing listens, and the attempts are counted.
//
//   StandinServer server(scenario, std::nullopt, 0, PortUse::kShared);
//   PortKeeper keeper(server.port());
//   server.stop();
//   ASSERT_TRUE(keeper.turn_away(3, 10s));  // the client has tried three times
//   StandinServer next(scenario, std::nullopt, keeper.port(), PortUse::kShared);
//   keeper.release();

#include <chrono>
#include <string>

namespace zembrova::testing {

class PortKeeper {
 public:
  // Listens on 127.0.0.1:port beside the sockets already there (SO_REUSEPORT); see ok().
  explicit PortKeeper(int port);
  // Lets go of the port if it still holds it.
  ~PortKeeper();
  PortKeeper(const PortKeeper&) = delete;
  PortKeeper& operator=(const PortKeeper&) = delete;

  // True when it holds the port.
  bool ok() const { return fd_ >= 0; }
  // Why it does not hold the port.
  const std::string& failure() const { return failure_; }
  int port() const { return port_; }
  // Accepts and closes connections, waiting for them, until `count` have been turned away since
  // the keeper started or `within` has passed; whether that many have.
  bool turn_away(int count, std::chrono::milliseconds within);
  // Lets go of the port; connections not yet accepted are reset.
  void release();

 private:
  int port_;
  int fd_ = -1;
  int turned_away_ = 0;
  std::string failure_;
};

}  // namespace zembrova::testing
