#pragma once
// Why a channel could not connect, in the words of a transport error: from gRPC's account of its
// last connection attempt, and where that says too little, from a look of the console's own at
// the same address (handshake_probe.h).

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/channel_security.h"
#include "client/handshake_probe.h"

namespace grpc {
class Channel;
}

namespace zembrova {

// The text of a transport error for a channel that has failed to connect (in TRANSIENT_FAILURE):
// "transport error", over TLS followed by the reason (describe_tls_failure). When gRPC's reason
// is only that the server ended the connection, or a TLS alert, the address gRPC tried is probed
// once, within `deadline`: over TLS with the channel's identity, to tell a server that asks for
// a client certificate or refuses the one given; in clear text, to tell a server that speaks TLS
// (explain_observation). `authority` is the channel's "host:port". gRPC's account is asked for with
// a call that fails at once on such a channel, without waiting for it and without reaching the
// server.
std::string connect_failure(const std::shared_ptr<grpc::Channel>& channel,
                            const ChannelSecurity& security, std::string_view authority,
                            std::chrono::system_clock::time_point deadline);

// The text of a transport error for the message of a call failed by a channel that could not
// connect: "transport error", then ": TLS handshake failed: " and the reason when the message
// reports a failed handshake or a certificate without the name asked for, or ": " and the
// connection's own reason otherwise.
//   describe_tls_failure("failed to connect to all addresses; last error: UNKNOWN: "
//                        "ipv4:127.0.0.1:7000: Ssl handshake failed: SSL_ERROR_SSL: "
//                        "error:0A000086:SSL routines::certificate verify failed")
//     == "transport error: TLS handshake failed: certificate verify failed"
std::string describe_tls_failure(std::string_view grpc_message);

// The address of gRPC's last connection attempt, as probe_handshake takes it, when the message
// reports that the server ended a connection it had accepted, or a TLS alert (over TLS):
// the cases a probe can explain. Nothing otherwise (a refused connection, a timeout, a failed
// verification).
//   probe_address("...; last error: UNAVAILABLE: ipv4:127.0.0.1:7000: Socket closed", false)
//     == "127.0.0.1:7000"
std::optional<std::string> probe_address(std::string_view grpc_message, bool tls);

// The reason a probe's observation gives, to follow "transport error: ", or nothing when it tells
// nothing more than gRPC did. Over TLS (`tls`): a server that asked for a client certificate or
// sent a certificate alert, then ended the connection, "TLS handshake failed: the server asked
// for a client certificate, and none is configured" when `client_certificate` is false, and
// "TLS handshake failed: the server refused the client certificate" when it is true, with the
// alert's name when one came (" (alert: unknown CA)"). In clear text: a server whose first bytes
// began a TLS record, "the server seems to speak TLS (tls = true connects over TLS)".
std::optional<std::string> explain_observation(const HandshakeObservation& seen, bool tls,
                                               bool client_certificate);

}  // namespace zembrova
