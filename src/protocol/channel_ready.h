#pragma once
// Waiting for a gRPC channel to become ready for calls.

#include <chrono>

namespace grpc {
class Channel;
}

namespace zembrova::protocol {

// Brings the channel to READY, giving up at `deadline`. A ready channel returns at once, without
// further cost; with the deadline already passed, nothing else is tried. Otherwise the channel's
// reconnect backoff is reset first, so that it connects now rather than when its backoff ends
// (seconds after a server restart), and the connection attempt is followed: true once the channel
// is READY; false as soon as an attempt is seen to fail (the channel turns to TRANSIENT_FAILURE),
// when the channel is shut down, or when the deadline passes first. A channel already in
// TRANSIENT_FAILURE does not report its further failed attempts, so it is waited for until READY or
// the deadline.
bool wait_until_ready(grpc::Channel& channel, std::chrono::system_clock::time_point deadline);

}  // namespace zembrova::protocol
