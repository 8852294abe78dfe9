/*
 * Checks how TLS settings turn into a scheme, credentials and a server name, how unusable
 * certificate and key files are reported, and which file modes earn a key file a warning. The
 * tests of the settings share a fixture that issues certificates into a temporary directory, and
 * spoiled files are made from those. The warning test passes mode bits directly and needs no key
 * file on disk. Each test walks a table of cases, so a new situation is usually one more row.
 */
#include "client/channel_security.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/certificates.h"
#include "support/console_environment.h"
#include "support/temp.h"

namespace zembrova {
namespace {

using testing::CertificateAuthority;
using testing::PemPair;

class ChannelSecurityTest : public ::testing::Test {
 protected:
  // Members are initialised in this order, and the order is needed: the authority works in the
  // directory, and both pairs are issued by the authority.
  testing::TempDir dir_;
  CertificateAuthority ca_{dir_.path(), "ca"};
  PemPair client_ = ca_.issue("client", {.dns_names = {"client"}});
  // From the same authority as client_, so that its key is sound in itself and fails only by not
  // matching client_'s certificate.
  PemPair other_ = ca_.issue("other", {.dns_names = {"other"}});
};

TEST_F(ChannelSecurityTest, SchemeAndNameFollowTheSettings) {
  struct Case {
    TlsSettings settings;
    std::string_view scheme;
    std::optional<std::string> server_name;
  };
  // The third case names no CA file, so it needs the system's trusted roots to load on the machine
  // running the test.
  const std::vector<Case> cases = {
      {TlsSettings{}, "http://", std::nullopt},
      // Settings of an unused TLS are not looked at.
      {TlsSettings{.enabled = false, .ca_file = "/missing.pem", .server_name = "db"}, "http://",
       std::nullopt},
      {TlsSettings{.enabled = true}, "https://", std::nullopt},
      {TlsSettings{.enabled = true,
                   .ca_file = ca_.cert_file(),
                   .cert_file = client_.cert_file,
                   .key_file = client_.key_file,
                   .server_name = "db"},
       "https://", "db"},
  };
  for (const Case& c : cases) {
    const Result<ChannelSecurity> security = channel_security(c.settings);
    ASSERT_TRUE(security) << security.error().debug();
    EXPECT_EQ(security->scheme, c.scheme);
    EXPECT_EQ(security->tls(), c.scheme == "https://");
    // Plain http has credentials too, so a null pointer is wrong in either mode.
    EXPECT_NE(security->credentials, nullptr);
    EXPECT_EQ(security->server_name, c.server_name);
  }
}

TEST_F(ChannelSecurityTest, FilesThatCannotBeUsedAreNamedWithTheReason) {
  const std::string missing = (dir_.path() / "missing.pem").string();
  const std::string text = dir_.write_file("text.pem", "not a certificate\n").string();
  // The cut keeps the opening line but loses the closing one, which is why the expected reason is
  // a bad end line and not a missing certificate.
  const std::string truncated =
      dir_.write_file("truncated.pem", dir_.read_file("ca.pem").substr(0, 200)).string();
  // The second block is framed correctly but holds no certificate, so reading must go on past the
  // good first one to notice it.
  const std::string ca_then_junk =
      dir_.write_file("ca_then_junk.pem", dir_.read_file("ca.pem") +
                                              "-----BEGIN CERTIFICATE-----\nAAAA\n"
                                              "-----END CERTIFICATE-----\n")
          .string();
  const std::string directory = dir_.path().string();
  // Without a writer: opening it to read would wait for one.
  const std::string fifo = dir_.make_fifo("fifo.pem").string();
  struct Case {
    std::optional<std::string> ca_file;
    std::optional<std::string> cert_file;
    std::optional<std::string> key_file;
    std::string expected;  // the error's carried text
  };
  // Each row spoils one file and leaves the others usable or unset, so the setting named in the
  // message is the one at fault. A key file given as a certificate is still valid PEM, but of the
  // wrong type. For a mismatched pair the key is blamed and the certificate is named after it.
  const std::vector<Case> cases = {
      {missing, {}, {}, "tls_ca_file " + missing + ": No such file or directory"},
      {directory, {}, {}, "tls_ca_file " + directory + ": Is a directory"},
      {fifo, {}, {}, "tls_ca_file " + fifo + ": not a regular file"},
      {"/dev/null", {}, {}, "tls_ca_file /dev/null: not a regular file"},
      {text, {}, {}, "tls_ca_file " + text + ": no PEM certificate found"},
      {truncated, {}, {}, "tls_ca_file " + truncated + ": bad end line"},
      {client_.key_file, {}, {}, "tls_ca_file " + client_.key_file + ": no PEM certificate found"},
      // A good certificate does not excuse a broken one after it.
      {ca_then_junk, {}, {}, "tls_ca_file " + ca_then_junk + ": ASN1 lib"},
      {{}, missing, client_.key_file, "tls_cert_file " + missing + ": No such file or directory"},
      {{}, fifo, client_.key_file, "tls_cert_file " + fifo + ": not a regular file"},
      {{},
       client_.key_file,
       client_.key_file,
       "tls_cert_file " + client_.key_file + ": no PEM certificate found"},
      {{}, client_.cert_file, missing, "tls_key_file " + missing + ": No such file or directory"},
      {{}, client_.cert_file, fifo, "tls_key_file " + fifo + ": not a regular file"},
      {{},
       client_.cert_file,
       client_.cert_file,
       "tls_key_file " + client_.cert_file + ": no PEM private key found"},
      {{},
       client_.cert_file,
       other_.key_file,
       "tls_key_file " + other_.key_file + ": not the key of the certificate in " +
           client_.cert_file},
  };
  // Without a CA file, the system's roots: here a file that does not exist.
  const Result<ChannelSecurity> without_roots = [&] {
    // The lambda limits the variable's life to this one call, so the cases below do not run with
    // it.
    const testing::ScopedVariable roots("SSL_CERT_FILE", missing);
    return channel_security(TlsSettings{.enabled = true});
  }();
  ASSERT_FALSE(without_roots);
  EXPECT_EQ(without_roots.error().carried(),
            "system trusted roots " + missing + ": No such file or directory");
  for (const Case& c : cases) {
    const TlsSettings settings{
        .enabled = true, .ca_file = c.ca_file, .cert_file = c.cert_file, .key_file = c.key_file};
    const Result<ChannelSecurity> security = channel_security(settings);
    ASSERT_FALSE(security) << c.expected;
    // Comparing the debug forms covers the error kind as well as the carried text.
    EXPECT_EQ(security.error().debug(), ErrorCode(ErrorKind::ConfigFileError, c.expected).debug());
  }
}

TEST(KeyFileWarningTest, NamesWhoElseMayReadTheKey) {
  struct Case {
    unsigned mode;
    std::optional<std::string> expected;
  };
  const std::string tail = "; it should be readable by its owner only";
  // Only read bits count: in 0622 the group and others hold 2, write without read, and no warning
  // comes. 0644 lets both read, yet only the others are named. The mode is shown with four octal
  // digits, so 04640 appears as 4640 and 0640 keeps its zero.
  const std::vector<Case> cases = {
      {0600, std::nullopt},
      {0400, std::nullopt},
      // Others may write or enter, but not read: nothing of the key shows.
      {0622, std::nullopt},
      {0700, std::nullopt},
      {0644, "Attention: the key file /k/c.key is readable by others (mode 0644)" + tail},
      {0604, "Attention: the key file /k/c.key is readable by others (mode 0604)" + tail},
      {0640, "Attention: the key file /k/c.key is readable by its group (mode 0640)" + tail},
      {04640, "Attention: the key file /k/c.key is readable by its group (mode 4640)" + tail},
  };
  for (const Case& c : cases) {
    // Octal, so that a failure shows the mode as the table writes it.
    EXPECT_EQ(key_file_warning("/k/c.key", c.mode), c.expected) << std::oct << c.mode;
  }
}

}  // namespace
}  // namespace zembrova
