/*
 * Checks three steps that turn a failed connection into a message a user can act on.
 * describe_tls_failure shortens gRPC's error text, probe_address picks from the same text the
 * address worth a second look, and explain_observation turns what a handshake probe saw into a
 * cause. The tests feed each function literal input and need no network, so a change in the
 * wording of gRPC's messages would not show up here.
 */
#include "client/connect_failure.h"

#include <gtest/gtest.h>
#include <openssl/ssl3.h>
#include <openssl/tls1.h>

#include <optional>
#include <string>
#include <vector>

namespace zembrova {
namespace {

// The address and status are dropped and the reason is kept. For an OpenSSL error only the text
// after the "::" that ends "SSL routines" remains, so the first case shrinks to "certificate
// verify failed". A peer name mismatch is counted as a handshake failure although its message does
// not mention a handshake.
TEST(DescribeTlsFailureTest, TellsAFailedHandshakeFromOtherFailures) {
  struct Case {
    std::string message;
    std::string expected;
  };
  // The IPv6 case guards the parsing: [::1] contains colons and a "::" of its own, ahead of the
  // one before the reason. A message with no reason after its status yields the bare "transport
  // error".
  const std::vector<Case> cases = {
      {"failed to connect to all addresses; last error: UNKNOWN: ipv4:127.0.0.1:7000: Ssl "
       "handshake failed: SSL_ERROR_SSL: error:0A000086:SSL routines::certificate verify failed",
       "transport error: TLS handshake failed: certificate verify failed"},
      {"failed to connect to all addresses; last error: UNKNOWN: ipv6:[::1]:7000: Ssl handshake "
       "failed: SSL_ERROR_SSL: error:0A00010B:SSL routines::wrong version number",
       "transport error: TLS handshake failed: wrong version number"},
      {"failed to connect to all addresses; last error: UNKNOWN: ipv4:10.1.2.3:443: Peer name "
       "db is not in peer certificate",
       "transport error: TLS handshake failed: Peer name db is not in peer certificate"},
      {"failed to connect to all addresses; last error: UNKNOWN: ipv4:127.0.0.1:1: Failed to "
       "connect to remote host: Connection refused",
       "transport error: Failed to connect to remote host: Connection refused"},
      {"failed to connect to all addresses; last error: UNAVAILABLE: ipv4:127.0.0.1:7000: Socket "
       "closed",
       "transport error: Socket closed"},
      {"last error: UNKNOWN: Ssl handshake failed", "transport error: TLS handshake failed"},
      // Nothing to tell.
      {"Deadline Exceeded", "transport error"},
      {"failed to connect to all addresses; last error: UNKNOWN", "transport error"},
      {"", "transport error"},
  };
  for (const Case& c : cases) {
    // The cases have no names, so the message identifies a failing one.
    EXPECT_EQ(describe_tls_failure(c.message), c.expected) << c.message;
  }
}

// A result is host and port without the ipv4: or ipv6: prefix, with the brackets of an IPv6
// address kept: "ipv6:[::1]:7000" gives "[::1]:7000".
TEST(ProbeAddressTest, OnlyAConnectionTheServerEndedIsProbed) {
  struct Case {
    std::string message;
    bool tls;
    // nullopt means that no probe is to be made.
    std::optional<std::string> expected;
  };
  // An ended connection still gives nullopt when there is no IP address to connect to, as with a
  // unix socket or a message that names no address.
  const std::vector<Case> cases = {
      {"failed to connect to all addresses; last error: UNAVAILABLE: ipv4:127.0.0.1:7000: Socket "
       "closed",
       false, "127.0.0.1:7000"},
      {"failed to connect to all addresses; last error: UNAVAILABLE: ipv6:[::1]:7000: Socket "
       "closed",
       true, "[::1]:7000"},
      {"last error: UNAVAILABLE: ipv4:10.1.2.3:443: Connection reset by peer", true,
       "10.1.2.3:443"},
      // A TLS alert is worth a look over TLS only.
      {"last error: UNKNOWN: ipv4:127.0.0.1:7000: Ssl handshake failed: SSL_ERROR_SSL: "
       "error:0A000410:SSL routines::sslv3 alert handshake failure",
       true, "127.0.0.1:7000"},
      {"last error: UNKNOWN: ipv4:127.0.0.1:7000: Ssl handshake failed: SSL_ERROR_SSL: "
       "error:0A000410:SSL routines::sslv3 alert handshake failure",
       false, std::nullopt},
      // Reasons that already say enough, or leave nothing to look at.
      {"last error: UNKNOWN: ipv4:127.0.0.1:7000: Ssl handshake failed: SSL_ERROR_SSL: "
       "error:0A000086:SSL routines::certificate verify failed",
       true, std::nullopt},
      {"last error: UNKNOWN: ipv4:127.0.0.1:1: Failed to connect to remote host: Connection "
       "refused",
       false, std::nullopt},
      {"last error: UNAVAILABLE: unix:/tmp/socket: Socket closed", false, std::nullopt},
      {"last error: UNAVAILABLE: Socket closed", false, std::nullopt},
      {"Deadline Exceeded", true, std::nullopt},
  };
  for (const Case& c : cases) {
    // The flag is printed too, because the same alert message appears twice and differs only in
    // tls.
    EXPECT_EQ(probe_address(c.message, c.tls), c.expected) << c.message << " tls " << c.tls;
  }
}

// The cause depends on the observation and on the client's own setup: the same closed connection
// reads as a missing certificate if none was configured and as a refused one otherwise.
TEST(ExplainObservationTest, TellsTheServersCauseWhereItShowsOne) {
  const std::string asked =
      "TLS handshake failed: the server asked for a client certificate, and none is configured";
  const std::string refused = "TLS handshake failed: the server refused the client certificate";
  // The alert is not named here and keeps its default; cases that need one add it through
  // with_alert.
  const HandshakeObservation closed_after_request{
      .connected = true, .tls_record = true, .asked_for_certificate = true, .closed = true};
  struct Case {
    std::string name;
    HandshakeObservation seen;
    // Whether the client itself spoke TLS. If it did not, a TLS record from the server is the
    // whole finding, and an alert changes nothing.
    bool tls;
    bool client_certificate;
    std::optional<std::string> expected;
  };
  // Takes the observation by value, so the shared closed_after_request and tls_answer stay
  // unchanged for the other cases.
  const auto with_alert = [](HandshakeObservation seen, int alert) {
    seen.alert = alert;
    return seen;
  };
  const HandshakeObservation tls_answer{.connected = true, .tls_record = true};
  // Certificate required and bad certificate alerts are enough by themselves, even with
  // asked_for_certificate unset. A handshake failure alert counts only if the server also asked.
  // Another alert, such as illegal parameter, overrides the guess that asking and closing would
  // otherwise support.
  const std::vector<Case> cases = {
      {"asked, none given, closed", closed_after_request, true, false, asked},
      {"asked, one given, closed", closed_after_request, true, true, refused},
      {"asked, refused with an alert", with_alert(closed_after_request, TLS1_AD_UNKNOWN_CA), true,
       true, refused + " (alert: unknown CA)"},
      {"certificate required alert", with_alert({.closed = true}, TLS13_AD_CERTIFICATE_REQUIRED),
       true, false, asked + " (alert: certificate required)"},
      {"bad certificate alert", with_alert({.closed = true}, SSL3_AD_BAD_CERTIFICATE), true, true,
       refused + " (alert: bad certificate)"},
      {"handshake failure from a server that asked",
       with_alert(closed_after_request, SSL3_AD_HANDSHAKE_FAILURE), true, true,
       refused + " (alert: handshake failure)"},
      // A handshake failure alert alone names no cause, nor does another alert.
      {"handshake failure from a server that did not ask",
       with_alert({.closed = true}, SSL3_AD_HANDSHAKE_FAILURE), true, true, std::nullopt},
      {"another alert", with_alert(closed_after_request, SSL3_AD_ILLEGAL_PARAMETER), true, true,
       std::nullopt},
      // The server asked, and is still there: something else went wrong.
      {"asked, not closed",
       {.connected = true, .tls_record = true, .asked_for_certificate = true},
       true,
       true,
       std::nullopt},
      {"closed without asking",
       {.connected = true, .tls_record = true, .closed = true},
       true,
       false,
       std::nullopt},
      {"clear text, the server answers in TLS", tls_answer, false, false,
       "the server seems to speak TLS (tls = true connects over TLS)"},
      {"clear text, the server answers with an alert record", with_alert(tls_answer, 70), false,
       false, "the server seems to speak TLS (tls = true connects over TLS)"},
      {"clear text, the server closes",
       {.connected = true, .closed = true},
       false,
       false,
       std::nullopt},
      {"clear text, nothing to connect to", {}, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    // Many cases share an observation, so the name is what tells them apart in a failure.
    EXPECT_EQ(explain_observation(c.seen, c.tls, c.client_certificate), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zembrova
