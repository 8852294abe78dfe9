// Connections over TLS end to end: the console against the stand-in server serving TLS with
// certificates made for each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "e2e/session_harness.h"
#include "support/certificates.h"

namespace zembrova::testing {
namespace {

using nlohmann::json;

constexpr std::string_view kScenario = R"({"statements": [
  {"pattern": "[\\s\\S]*", "batches": [{"state": 3, "data": [["c"], []]}]}]})";

// The password as the server receives it: enciphered with the magic key over TLS as well.
constexpr std::string_view kPassword = "fifteen-bytes!!";
constexpr std::string_view kSentPassword = "A8xp6gAbBVtPL02fp1lotg==";

constexpr std::string_view kStatementOutput =
    "start executing statement: RETURN 1\n+---+\n| c |\n+===+\n+---+\ntotal rows 0 spends: Nms\n"
    "SystemTime { tv_sec: S, tv_nsec: NS }\n\n";

// How a refused TLS connection ends the console.
std::string transport_error(const std::string& reason) {
  return "Error: GrpcTransportError(\"gRPC error: transport error: " + reason + "\")\n";
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

class TlsTest : public ::testing::Test {
 protected:
  // Runs the console with a configuration file that logs in to `endpoint` with the magic key and
  // has `tls_lines` added, plus `args`, in a fresh working and home directory, with `input` on
  // standard input and `system_roots` as the system's trusted roots (SSL_CERT_FILE; nullopt
  // leaves the system's own).
  ProcessResult run_console(const std::string& endpoint, const std::string& tls_lines,
                            const std::vector<std::string>& args,
                            const std::optional<std::string>& input = std::nullopt,
                            const std::optional<std::string>& system_roots = std::nullopt) const {
    const TempDir home;
    home.write_file("config/client_config.toml",
                    "user = 'root'\npassword = '" + std::string(kPassword) +
                        "'\nmagic_key = 'magic'\nbatch_size = 10\nendpoint = '" + endpoint + "'\n" +
                        tls_lines);
    ProcessOptions options;
    options.working_directory = home.path().string();
    options.env = {{"HOME", home.path().string()},
                   {"ZEMBROVA_PASSWORD", std::nullopt},
                   {"SSL_CERT_FILE", system_roots}};
    options.stdin_text = input;
    return run_process(ZEMBROVA_CLIENT_BINARY, args, options);
  }

  std::string trust(const CertificateAuthority& ca) const {
    return "tls_ca_file = " + quoted(ca.cert_file()) + "\n";
  }
  std::string client_certificate() const { return client_certificate(client_); }
  std::string client_certificate(const PemPair& pair) const {
    return "tls_cert_file = " + quoted(pair.cert_file) +
           "\ntls_key_file = " + quoted(pair.key_file) + "\n";
  }

  TempDir dir_;
  CertificateAuthority ca_{dir_.path(), "ca"};
  CertificateAuthority other_ca_{dir_.path(), "other-ca"};
  PemPair for_address_ = ca_.issue("server-address", {.ip_addresses = {"127.0.0.1"}});
  PemPair for_name_ = ca_.issue("server-name", {.dns_names = {"db.zembrova.test"}});
  PemPair client_ = ca_.issue("client", {.dns_names = {"client.zembrova.test"}});
  PemPair other_client_ = other_ca_.issue("other-client", {.dns_names = {"client.zembrova.test"}});
};

TEST_F(TlsTest, HandshakeOutcomes) {
  const StandinTls by_address{for_address_.cert_file, for_address_.key_file, ""};
  const StandinTls by_name{for_name_.cert_file, for_name_.key_file, ""};
  const StandinTls asks_client{for_address_.cert_file, for_address_.key_file, ca_.cert_file()};
  const std::string unverified = "TLS handshake failed: certificate verify failed";
  const std::string other_name =
      "TLS handshake failed: Peer name 127.0.0.1 is not in peer "
      "certificate";
  struct Case {
    std::string name;
    std::optional<StandinTls> server;  // nullopt: the server speaks clear text
    std::string tls_lines;
    std::string refusal;  // the transport error's reason; empty when the login is accepted
    std::optional<std::string> system_roots = std::nullopt;
    std::string scheme = "https://";  // "http://": the console speaks clear text
  };
  const std::string speaks_tls = "the server seems to speak TLS (tls = true connects over TLS)";
  const std::vector<Case> cases = {
      {"server verified with the configured roots", by_address, trust(ca_), ""},
      {"name to verify given for an address endpoint", by_name,
       trust(ca_) + "tls_server_name = 'db.zembrova.test'\n", ""},
      {"client certificate required and given", asks_client, trust(ca_) + client_certificate(), ""},
      {"server certificate from an unknown authority", by_address, trust(other_ca_), unverified},
      {"the system's roots do not know the test authority", by_address, "tls = true\n", unverified},
      {"the system's roots made to know it", by_address, "tls = true\n", "", ca_.cert_file()},
      {"server certificate for another name", by_name, trust(ca_), other_name},
      {"name to verify that the certificate does not carry", by_address,
       trust(ca_) + "tls_server_name = 'db.zembrova.test'\n",
       "TLS handshake failed: Peer name db.zembrova.test is not in peer certificate"},
      {"server speaking clear text", std::nullopt, trust(ca_),
       "TLS handshake failed: wrong version number"},
      // The server ends the connection after the client has finished its part of the
      // handshake; the console's own look at the server shows that it asked for a certificate.
      {"client certificate required and missing", asks_client, trust(ca_),
       "TLS handshake failed: the server asked for a client certificate, and none is "
       "configured"},
      {"client certificate from another authority", asks_client,
       trust(ca_) + client_certificate(other_client_),
       "TLS handshake failed: the server refused the client certificate"},
      {"TLS server reached in clear text", by_address, "", speaks_tls, std::nullopt, "http://"},
      {"TLS server asking for client certificates reached in clear text", asks_client, "",
       speaks_tls, std::nullopt, "http://"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StandinServer server(kScenario, c.server);
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProcessResult run = run_console(server.endpoint(), c.tls_lines, {"-q", "RETURN 1"},
                                          std::nullopt, c.system_roots);
    const std::string connect = "connect to db " + c.scheme + server.endpoint() + "\n";
    if (c.refusal.empty()) {
      EXPECT_EQ(mask_variable(run.out), connect + "Welcome to Zembrova\nCurrent Graph is: None\n" +
                                            std::string(kStatementOutput));
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(run.exit_code, 0) << run.describe();
      const auto logins = server.requests("Login");
      ASSERT_EQ(logins.size(), 1u);
      EXPECT_EQ(logins[0]["request"].value("password", ""), kSentPassword);
      EXPECT_EQ(server.requests("Logout").size(), 1u);
    } else {
      EXPECT_EQ(run.out, connect);
      EXPECT_EQ(run.err, transport_error(c.refusal));
      EXPECT_EQ(run.exit_code, 1) << run.describe();
      EXPECT_TRUE(server.requests().empty());
    }
  }
}

// Settings that cannot be used stop the run before any connection, never falling back to clear
// text: not even where an unusable file is otherwise passed over because the options alone can
// log in.
TEST_F(TlsTest, UnusableSettingsStopTheRunBeforeConnecting) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string missing = (dir_.path() / "missing.pem").string();
  // A FIFO without a writer, which would hold up a reader that waits for one.
  const std::string fifo = dir_.make_fifo("fifo.pem").string();
  const std::vector<std::string> all_options = {"-u", "root", "-p", "pw", "-e", server.endpoint()};
  struct Case {
    std::string tls_lines;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"tls_ca_file = " + quoted(missing) + "\n",
       "Error: ConfigFileError(\"tls_ca_file " + missing + ": No such file or directory\")\n"},
      {"tls_ca_file = " + quoted(fifo) + "\n",
       "Error: ConfigFileError(\"tls_ca_file " + fifo + ": not a regular file\")\n"},
      {"tls = 'yes'\n",
       "Configuration error: ./config/client_config.toml: tls must be true or false\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tls_lines);
    for (const auto& args : {std::vector<std::string>{}, all_options}) {
      std::vector<std::string> with_statement = args;
      with_statement.insert(with_statement.end(), {"-q", "RETURN 1"});
      const ProcessResult run = run_console(server.endpoint(), c.tls_lines, with_statement);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.exit_code, 1) << run.describe();
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

// The login after a lost session uses the same TLS settings, client certificate included. A key
// file that others may read is used all the same, with a warning once per run, not per login.
TEST_F(TlsTest, LoginAfterALostSessionIsOverTlsAgain) {
  namespace fs = std::filesystem;
  struct Case {
    fs::perms key_mode;
    std::string err;
  };
  const std::string others_read = "Attention: the key file " + client_.key_file +
                                  " is readable by others (mode 0644); it should be readable by "
                                  "its owner only\n";
  const std::vector<Case> cases = {
      {fs::perms::owner_read | fs::perms::owner_write, ""},
      {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::others_read,
       others_read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err.empty() ? "key readable by its owner only" : c.err);
    fs::permissions(client_.key_file, c.key_mode);
    const StandinServer server(
        R"({
    "logins": [{"success": true, "session_id": "s1", "graph_id": 1},
               {"success": true, "session_id": "s2", "graph_id": 2}],
    "statements": [{"statement": "LOST;", "executions": [
      [{"error": {"code": 2, "message": "Session not found."}}],
      [{"state": 3, "data": [["c"], []]}]]}]})",
        StandinTls{for_address_.cert_file, for_address_.key_file, ca_.cert_file()});
    ASSERT_TRUE(server.ok()) << server.failure();
    const ProcessResult run =
        run_console(server.endpoint(), trust(ca_) + client_certificate(), {}, "LOST;\n");

    const std::string login = "connect to db https://" + server.endpoint() +
                              "\nWelcome to Zembrova\nCurrent Graph is: None\n";
    EXPECT_EQ(mask_variable(run.out),
              login + "root@zembrova [1]> start executing statement: LOST;\n" +
                  "error: Session not found.\ntry again...\n" + login +
                  "start executing statement: LOST;\n+---+\n| c |\n+===+\n+---+\ntotal rows 0 "
                  "spends: Nms\nSystemTime { tv_sec: S, tv_nsec: NS }\n\nroot@zembrova [2]> ");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.exit_code, 0) << run.describe();
    std::vector<std::string> sessions;
    for (const json& request : server.requests("Query")) {
      sessions.push_back(request["request"].value("session_id", ""));
    }
    EXPECT_EQ(sessions, (std::vector<std::string>{"s1", "s2"}));
    EXPECT_EQ(server.requests("Login").size(), 2u);
  }
}

}  // namespace
}  // namespace zembrova::testing
