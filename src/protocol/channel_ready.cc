#include "protocol/channel_ready.h"

#include <grpcpp/channel.h>

namespace zembrova::protocol {

bool wait_until_ready(grpc::Channel& channel, std::chrono::system_clock::time_point deadline) {
  // A deadline already passed (a timeout of 0) starts no connection attempt: one made now could
  // be completed on loopback before the deadline was looked at.
  if (std::chrono::system_clock::now() >= deadline) {
    return channel.GetState(/*try_to_connect=*/false) == GRPC_CHANNEL_READY;
  }
  grpc_connectivity_state state = channel.GetState(/*try_to_connect=*/true);
  if (state == GRPC_CHANNEL_READY) return true;
  grpc::experimental::ChannelResetConnectionBackoff(&channel);
  while (state != GRPC_CHANNEL_READY) {
    if (state == GRPC_CHANNEL_SHUTDOWN || !channel.WaitForStateChange(state, deadline)) {
      return false;
    }
    state = channel.GetState(/*try_to_connect=*/true);
    if (state == GRPC_CHANNEL_TRANSIENT_FAILURE) return false;
  }
  return true;
}

}  // namespace zembrova::protocol
