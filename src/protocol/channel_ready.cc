#include "protocol/channel_ready.h"

#include <grpc/support/time.h>
#include <grpcpp/channel.h>
#include <grpcpp/completion_queue.h>

namespace zembrova::protocol {
namespace {

// gRPC reads a connection only while some thread polls for it. While the console waits at its
// prompt none does, so a connection that the server closed meanwhile (its GOAWAY or end of stream
// still unread) reads as READY, and a call sent on it fails with whatever the transport makes of
// the loss (the refused reconnect of gRPC's own retry, or "Socket closed"). Polls that do not wait
// take in what has arrived before the state is trusted: the default poller watches every
// connection from any completion queue and handles what it finds before the poll returns, but only
// one ready descriptor per poll, so a few polls also get past a wake-up or an event that an
// earlier poll left.
constexpr int kPolls = 4;

grpc_connectivity_state current_state(grpc::Channel& channel) {
  grpc_connectivity_state state = channel.GetState(/*try_to_connect=*/true);
  if (state != GRPC_CHANNEL_READY) return state;
  grpc::CompletionQueue queue;
  void* tag = nullptr;
  bool ok = false;
  for (int poll = 0; poll < kPolls && state == GRPC_CHANNEL_READY; ++poll) {
    // A deadline already past polls once; "now" would be rounded up to a millisecond's wait.
    (void)queue.AsyncNext(&tag, &ok, gpr_inf_past(GPR_CLOCK_MONOTONIC));
    state = channel.GetState(/*try_to_connect=*/true);
  }
  queue.Shutdown();
  while (queue.Next(&tag, &ok)) {
  }
  return state;
}

}  // namespace

bool wait_until_ready(grpc::Channel& channel, std::chrono::system_clock::time_point deadline) {
  // A deadline already passed (a timeout of 0) starts no connection attempt: one made now could
  // be completed on loopback before the deadline was looked at.
  if (std::chrono::system_clock::now() >= deadline) {
    return channel.GetState(/*try_to_connect=*/false) == GRPC_CHANNEL_READY;
  }
  grpc_connectivity_state state = current_state(channel);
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
