/*
 * Checks how a URI turns into the host:port text used to reach a server, and that an unusable URI
 * comes back as an error value. The first two tests run tables through channel_authority, one per
 * scheme, and compare optionals: nullopt stands for a refused URI. The last goes through
 * connect_channel and needs no server, as the URI is already refused.
 */
#include "client/channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zembrova {
namespace {

TEST(ChannelAuthorityTest, AcceptsHttpUrisAndRejectsOthers) {
  struct Case {
    std::string uri;
    std::optional<std::string> authority;
  };
  // A missing port becomes 80, user info before the @ and everything from the path on are dropped,
  // and an IPv6 host keeps its brackets. Port 65535 passes, 65536 is refused.
  const Case cases[] = {
      {"http://127.0.0.1:7000", "127.0.0.1:7000"},
      {"http://db.example:1", "db.example:1"},
      {"http://db", "db:80"},
      {"http://db:7000/some/path?x=1", "db:7000"},
      {"http://[::1]:7000", "[::1]:7000"},
      {"http://[::1]", "[::1]:80"},
      {"http://user@db:7000", "db:7000"},
      {"http://db:65535", "db:65535"},
      {"http://", std::nullopt},
      {"http://:7000", std::nullopt},
      {"http://db:", std::nullopt},
      {"http://db:65536", std::nullopt},
      {"http://db:70x0", std::nullopt},
      {"http://db:1:2", std::nullopt},
      {"http://bad host:7000", std::nullopt},
      {"http://db\n:7000", std::nullopt},
      {"http://d\xc3\xa9:7000", std::nullopt},
      {"http://[::1:7000", std::nullopt},
      {"http://::1]:7000", std::nullopt},
      {"http://[::1]x", std::nullopt},
      {"http://http://db:7000", std::nullopt},
      {"https://db:7000", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(channel_authority(c.uri), c.authority) << c.uri;
  }
}

TEST(ChannelAuthorityTest, TlsTakesHttpsUrisOnly) {
  struct Case {
    std::string uri;
    std::optional<std::string> authority;
  };
  // With TLS the default port is 443 instead of 80.
  const Case cases[] = {
      {"https://127.0.0.1:7000", "127.0.0.1:7000"},
      {"https://db", "db:443"},
      {"https://[::1]", "[::1]:443"},
      {"http://db:7000", std::nullopt},
      {"https://", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(channel_authority(c.uri, /*tls=*/true), c.authority) << c.uri;
  }
}

TEST(ConnectChannelTest, InvalidUriFailsBeforeConnecting) {
  const auto channel = connect_channel("http://bad host:1", 5);
  ASSERT_FALSE(channel);
  EXPECT_EQ(channel.error().debug(), R"(GrpcTransportError("gRPC error: invalid URI"))");
}

}  // namespace
}  // namespace zembrova
