/*
 * Holds a loopback port with a listening socket, and accepts and closes connections on it only
 * while turn_away() runs. fd_ is the state the methods share: it is set once listening has
 * succeeded and is -1 before that and after release().
 */
#include "support/port_keeper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zembrova::testing {

PortKeeper::PortKeeper(int port) : port_(port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    failure_ = std::string("socket: ") + std::strerror(errno);
    return;
  }
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // SO_REUSEPORT counts only if set before bind.
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0) {
    failure_ = "cannot hold 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return;
  }
  fd_ = fd;
}

PortKeeper::~PortKeeper() { release(); }

// The count runs over the keeper's lifetime: after turn_away(3), turn_away(5) waits for two more.
bool PortKeeper::turn_away(int count, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (ok() && turned_away_ < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Whole milliseconds are compared, so a remainder under 1 ms counts as expired.
    if (left.count() <= 0) return false;
    pollfd waiting{.fd = fd_, .events = POLLIN, .revents = 0};
    const int polled = ::poll(&waiting, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno != EINTR) {
      failure_ = std::string("poll: ") + std::strerror(errno);
      return false;
    }
    // A timeout or an interrupted poll goes round again, where the time left is worked out anew.
    if (polled <= 0) continue;
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) {
      // The client may have given up on it before it was accepted.
      if (errno == ECONNABORTED || errno == EINTR || errno == EAGAIN) continue;
      failure_ = std::string("accept: ") + std::strerror(errno);
      return false;
    }
    ::close(connection);
    ++turned_away_;
  }
  return turned_away_ >= count;
}

void PortKeeper::release() {
  // Makes a second call, or the destructor after release(), do nothing.
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
}

}  // namespace zembrova::testing
