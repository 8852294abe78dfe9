#pragma once
// Opening the gRPC channel of a session: the endpoint URI check and the connect with a timeout.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/channel_security.h"
#include "error/error_code.h"

namespace grpc {
class Channel;
}

namespace zembrova {

// The host:port that a clear-text URI "http://authority[/path]" names (with `tls`, a URI
// "https://authority[/path]"), or nothing when the text is not such a URI (characters outside the
// URI set, empty host, unbalanced brackets, a port that is not a number up to 65535, another
// scheme). A missing port means 80 (443 with `tls`).
//   channel_authority("http://127.0.0.1:7000") == "127.0.0.1:7000"
//   channel_authority("http://db") == "db:80"
//   channel_authority("https://db", true) == "db:443"
std::optional<std::string> channel_authority(std::string_view uri, bool tls = false);

// Opens a new channel to the URI with the given security, sharing no connection with any earlier
// channel, and waits up to timeout_seconds for it to connect. Fails with GrpcTransportError
// "gRPC error: invalid URI" when the URI does not parse or its scheme is not security's, and
// "gRPC error: transport error" as soon as the connection is refused or fails, or when the timeout
// ends first; a failed connection adds the reason (connect_failure), which tells a failed
// TLS handshake, or a server that speaks TLS to a clear-text channel. Responses of any size are
// accepted on the channel.
Result<std::shared_ptr<grpc::Channel>> connect_channel(
    std::string_view uri, std::uint32_t timeout_seconds,
    const ChannelSecurity& security = ChannelSecurity::clear_text());

}  // namespace zembrova
