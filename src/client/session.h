#pragma once
// Opening and closing a session on the server: connect, log in, log out.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "error/error_code.h"
#include "protocol/query_client.h"
#include "settings/client_config.h"
#include "text/control_chars.h"

namespace zembrova {

// What a successful login gives: every later call of the session goes through `stub`.
struct Session {
  std::unique_ptr<protocol::QueryServiceClient> stub;  // over a channel of its own
  std::string session_id;
  std::string user;             // the configured user, for the prompt
  std::uint32_t graph_id = 0;   // the graph the server bound the session to
  std::int64_t batch_size = 0;  // the configured rows per batch
  // Which of the configured endpoints the session is on: config.endpoint_at(endpoint_index).
  std::size_t endpoint_index = 0;
  // The configuration the session logged in with: a new login uses it again (the configuration
  // is read once, at start-up), and \conninfo shows its endpoint, TLS and graph name.
  ClientConfig config;
};

// Where a login writes: its lines ("connect to db ...", the welcome), and the line of each
// endpoint that failed before the next is tried, which shows the server's message as
// `failure_controls` says.
struct LoginStreams {
  std::FILE* lines;
  std::FILE* failures;
  text::Controls failure_controls = text::Controls::kAsTheyAre;
};

// Connects to "http://" + config.endpoint ("https://" with TLS on) on a new channel and logs in,
// both together within config.connect_timeout seconds, printing to streams.lines "connect to db
// <uri>" first, then on acceptance "Welcome to Zembrova" and "Current Graph is: <configured graph
// name or None>". The session holds a copy of `config`.
// With fallback endpoints, the endpoints are tried in turn from the one at `first_endpoint`
// (Session::endpoint_index), wrapping around, each as above: an endpoint that cannot be reached,
// that answers UNAVAILABLE or does not answer in time adds "could not log in at <endpoint>:
// <the error's text>; trying the next endpoint" to streams.failures (the text as
// streams.failure_controls shows it: the server wrote it), and the next one is tried; any
// other failure, and that of the last endpoint tried, ends the login.
// Fails with ConfigFileError, before the connect line, when a file of the TLS settings cannot be
// used; with GrpcTransportError when the URI does not parse, the connection fails or the timeout
// ends before the server answered the login, with the converted
// status when the call fails, with AuthError or GraphNotFound when the server refuses the login,
// and with UnknownError when an accepted login lacks the session id or the graph id.
Result<Session> login_with_config(const ClientConfig& config, const LoginStreams& streams,
                                  std::size_t first_endpoint = 0);

// Closes the session, waiting at most the stub's connect timeout for the server's answer. Fails
// with the converted status when the call fails (DEADLINE_EXCEEDED when no answer came), and with
// FailToCloseSession carrying the server's message when the server reports a non-zero status.
Status logout(protocol::QueryServiceClient& stub, std::string session_id);

}  // namespace zembrova
