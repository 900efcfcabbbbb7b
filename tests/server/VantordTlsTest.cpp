// TLS between the share client and the real vantord: real handshakes, the certificate a
// browser pins, one that changed, a login over TLS on a connection kept between exchanges,
// and notices over TLS.
#include <gtest/gtest.h>

#include <filesystem>

#include "VantordAccounts.h"
#include "VantordProcess.h"
#include "foundation/tls/CertificateFile.h"
#include "foundation/tls/TlsChannel.h"
#include "foundation/tls/TlsContext.h"
#include "foundation/util/ShiftJis.h"
#include "server/ServerSettings.h"
#include "share/client/ShareClient.h"
#include "share/protocol/Access.h"
#include "share/protocol/Exchange.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "support/TempDir.h"

using share::ShareAccess;
using testing_support::TempDir;
using testing_support::VantordLaunch;
using testing_support::VantordProcess;

namespace {

// A vantord serving TLS with its self-signed certificate, its standard error kept.
struct TlsServer {
    // Standard error goes to stderr.txt in the data folder so tests can search it. The fingerprint
    // is read only after the VantordProcess constructor has waited for the first output line. An
    // unreadable certificate leaves it empty, which the size check in the pinning test catches.
    explicit TlsServer(const std::string& folder, std::vector<std::string> extra = {}) {
        VantordLaunch launch;
        launch.stderr_path = folder + "/stderr.txt";
        extra.push_back("--tls-self-signed");
        process = std::make_unique<VantordProcess>(VANTORD_BINARY, folder, extra, launch);
        fingerprint = tarn::CertificateFile::fingerprint(folder + "/tls-cert.pem").value_or("");
    }
    std::unique_ptr<VantordProcess> process;
    std::string fingerprint;
};

// The true first argument asks for TLS, as the plain accesses built with false in the login test
// show; the login defaults to empty.
std::shared_ptr<ShareAccess> tls_access(std::shared_ptr<share::ServerTrust> trust,
                                        ShareAccess::Login login = {}) {
    return std::make_shared<ShareAccess>(true, std::move(trust), std::move(login));
}

}  // namespace

TEST(VantordTls, AnUnknownCertificateIsPinnedOnceAndAChangedOneRefused) {
    TempDir dir;
    auto server = std::make_unique<TlsServer>(dir.path());
    ASSERT_TRUE(server->process->running());
    // 32 bytes written as two characters each give 64, and the 31 colons between them bring the
    // length to 95.
    ASSERT_EQ(server->fingerprint.size(), 95u) << "32 pairs and their colons";
    const int port = server->process->port();
    // The pins are kept in the file pins inside the temporary folder, which the later ServerTrust
    // objects read again.
    auto trust = std::make_shared<share::ServerTrust>(dir.file("pins"));
    auto access = tls_access(trust);

    EXPECT_FALSE(share::ShareClient("127.0.0.1", port, access).query({"http://a/", 0, false}).success)
        << "nothing is sent to a server whose certificate nobody vouched for";
    ShareAccess::Report unknown = access->last_report();
    EXPECT_EQ(unknown.trouble, ShareAccess::Trouble::UnknownCertificate);
    EXPECT_EQ(unknown.detail, server->fingerprint) << "the fingerprint the user is shown is the server's";
    EXPECT_NE(testing_support::read_file_bytes(dir.file("stderr.txt")).find(server->fingerprint),
              std::string::npos)
        << "the administrator reads the same fingerprint";

    // The pin takes host and port, so the same port is named again below when the certificate
    // changes.
    ASSERT_TRUE(trust->pin("127.0.0.1", port, unknown.detail));
    EXPECT_TRUE(share::ShareClient("127.0.0.1", port, access).query({"http://a/", 0, false}).success);
    EXPECT_EQ(access->last_report().trouble, ShareAccess::Trouble::None);
    // Pins outlive the browser: a new run reads them from the file.
    auto again = tls_access(std::make_shared<share::ServerTrust>(dir.file("pins")));
    EXPECT_TRUE(share::ShareClient("127.0.0.1", port, again).query({"http://a/", 0, false}).success);

    // The server comes back with another certificate (or someone else answers on its port).
    ASSERT_EQ(server->process->stop(), 0);
    // stop() already reaped the process, so destroying the object sends nothing more. The
    // certificate and key are removed next so that the restart writes new ones, which the check of
    // a differing fingerprint relies on.
    server.reset();
    std::filesystem::remove(dir.file("tls-cert.pem"));
    std::filesystem::remove(dir.file("tls-key.pem"));
    VantordLaunch launch;
    VantordProcess other(VANTORD_BINARY, dir.path(), {"--tls-self-signed", "--port", std::to_string(port)},
                         launch);
    ASSERT_TRUE(other.running());
    auto changed = tls_access(std::make_shared<share::ServerTrust>(dir.file("pins")));
    EXPECT_FALSE(share::ShareClient("127.0.0.1", port, changed).query({"http://a/", 0, false}).success);
    ShareAccess::Report report = changed->last_report();
    EXPECT_EQ(report.trouble, ShareAccess::Trouble::ChangedCertificate);
    EXPECT_NE(report.detail, unknown.detail);
    EXPECT_EQ(report.detail, tarn::CertificateFile::fingerprint(dir.file("tls-cert.pem")));
}

TEST(VantordTls, PlainAndTlsBothServeThisMachine) {
    TempDir dir;
    TlsServer server(dir.path());
    ASSERT_TRUE(server.process->running());
    auto trust = std::make_shared<share::ServerTrust>("");
    trust->pin("127.0.0.1", server.process->port(), server.fingerprint);
    EXPECT_EQ(share::ShareClient("127.0.0.1", server.process->port(), tls_access(trust)).user_list(),
              std::vector<std::string>{});
    // A ShareClient given no access object talks plain, and the test expects this server to accept
    // that from the loopback address alongside TLS.
    EXPECT_TRUE(
        share::ShareClient("127.0.0.1", server.process->port()).query({"http://a/", 0, false}).success)
        << "plain from the loopback address is kept";
    testing_support::RawConnection garbage(server.process->port());
    // Ten raw bytes, which the check below treats as a broken handshake.
    garbage.send_bytes(std::string("\x16\x03\x01\x00\x05hello", 10));
    // An alert may come first; then the end (each receive waits 5 s at most).
    char bytes[256];
    ssize_t got;
    // Reads until recv returns 0, an orderly close, or -1 when the 5 s receive timeout runs out;
    // only 0 passes the check after the loop, so a server that leaves the connection open fails.
    while ((got = recv(garbage.native_handle(), bytes, sizeof bytes, 0)) > 0) {
    }
    EXPECT_EQ(got, 0) << "a broken handshake ends its connection";
    EXPECT_TRUE(
        share::ShareClient("127.0.0.1", server.process->port()).query({"http://a/", 0, false}).success)
        << "and only its connection";
}

TEST(VantordTls, ALoginOverTlsKeepsOneConnectionForEveryExchange) {
    TempDir dir;
    // The account is made by a separate run of the vantord user command, with the password fed on
    // its standard input.
    ASSERT_EQ(
        testing_support::run_vantord({"user", "add", "alice", "--data-dir", dir.path()}, "alice-pw\n").status,
        0);
    TlsServer server(dir.path());
    ASSERT_TRUE(server.process->running());
    const int port = server.process->port();
    auto trust = std::make_shared<share::ServerTrust>("");
    trust->pin("127.0.0.1", port, server.fingerprint);
    auto access = tls_access(trust, {"alice", "alice-pw"});

    std::vector<share::InstantMessage> messages;
    // The message names mallory as its sender, yet the poll below sees alice: a logged-in
    // connection's messages carry its login name.
    ASSERT_TRUE(
        share::ShareClient("127.0.0.1", port, access).send_message({"mallory", "alice", "to myself"}));
    ASSERT_TRUE(access->token().has_value()) << "the refusal made the client log in";
    // take_kept hands the open connection out of the access object, and keep puts it back so the
    // next clients reuse it; its local port identifies it at the end.
    std::unique_ptr<tarn::SocketStream> kept = access->take_kept();
    ASSERT_NE(kept, nullptr) << "the TLS connection stays open";
    ASSERT_TRUE(kept->is_secure());
    const int local_port = kept->local_port();
    access->keep(std::move(kept));

    ASSERT_TRUE(share::ShareClient("127.0.0.1", port, access).poll("bob", messages));
    ASSERT_EQ(messages.size(), 1u) << "alice's own messages, whatever name was asked for";
    EXPECT_EQ(messages[0].sender, "alice");
    EXPECT_EQ(share::ShareClient("127.0.0.1", port, access).user_list(), std::vector<std::string>{"alice"});
    kept = access->take_kept();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->local_port(), local_port) << "the same connection served every exchange";
}

TEST(VantordTls, ALoginRefusedIsReportedAndNotRepeatedAtOnce) {
    TempDir dir;
    ASSERT_EQ(
        testing_support::run_vantord({"user", "add", "alice", "--data-dir", dir.path()}, "alice-pw\n").status,
        0);
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running());
    // Without TLS the login travels in the clear: allowed, on this machine's loopback here.
    auto access = std::make_shared<ShareAccess>(false, nullptr, ShareAccess::Login{"alice", "wrong"});
    EXPECT_TRUE(share::ShareClient("127.0.0.1", server.port(), access).user_list().empty());
    EXPECT_EQ(access->last_report().trouble, ShareAccess::Trouble::LoginFailed);
    // After the failure the access object holds off further logins, so the next request is refused
    // without a new attempt, and the report turns from LoginFailed to Refused.
    EXPECT_FALSE(access->may_log_in()) << "a minute passes before the next try";
    EXPECT_FALSE(
        share::ShareClient("127.0.0.1", server.port(), access).query({"http://a/", 0, false}).success);
    EXPECT_EQ(access->last_report().trouble, ShareAccess::Trouble::Refused);
    // The detail is compared as Shift JIS bytes, the form sjis_literal gives the literal.
    EXPECT_NE(access->last_report().detail.find(tarn::sjis_literal("ログイン")), std::string::npos);

    // A new access object has no failed attempt behind it, so its correct login goes through at
    // once.
    auto right = std::make_shared<ShareAccess>(false, nullptr, ShareAccess::Login{"alice", "alice-pw"});
    EXPECT_TRUE(share::ShareClient("127.0.0.1", server.port(), right).query({"http://a/", 0, false}).success);
    EXPECT_EQ(right->last_report().trouble, ShareAccess::Trouble::None);
}

TEST(VantordTls, NoticesTravelOverTls) {
    TempDir dir;
    TlsServer server(dir.path());
    ASSERT_TRUE(server.process->running());
    std::string error;
    auto context = tarn::TlsContext::client(error);
    ASSERT_TRUE(context) << error;
    // The notice connection is built by hand: it is bound, connected with a 2 s limit, and then
    // wrapped in TLS on its native handle without any pin check.
    tarn::SocketStream notices;
    ASSERT_TRUE(notices.bind_any());
    ASSERT_TRUE(notices.connect_timed("127.0.0.1", server.process->port(), 2));
    notices.set_receive_timeout(5);
    auto channel = tarn::TlsChannel::connect(*context, notices.native_handle(), "127.0.0.1", error);
    ASSERT_TRUE(channel) << error;
    EXPECT_FALSE(channel->trusted()) << "self-signed: no authority vouches for it";
    EXPECT_EQ(channel->fingerprint(), server.fingerprint);
    // After secure() the stream's sends and receives pass through the channel, so the subscription
    // request and every reply below travel over TLS.
    notices.secure(std::move(channel));
    share::send_request(notices, share::subscription_request({1, "bob", {"http://a/"}}));
    tarn::Chunk reply;
    ASSERT_TRUE(share::receive_reply(notices, 5, reply));
    ASSERT_EQ(reply.tag(), share::tag::SUBA);
    EXPECT_EQ(share::read_subscription_reply(reply).status, share::SubscriptionStatus::Subscribed);

    // The message to bob goes over a separate plain connection, and the subscribed connection then
    // receives an MWAT notice.
    ASSERT_TRUE(share::ShareClient("127.0.0.1", server.process->port()).send_message({"a", "bob", "hi"}));
    ASSERT_TRUE(share::receive_reply(notices, 5, reply));
    EXPECT_EQ(reply.tag(), share::tag::MWAT) << "written by the notifier through the connection's TLS";
    // A second SUBS is read by the notifier through TLS too.
    share::send_request(notices, share::subscription_request({1, "bob", {"http://b/"}}));
    ASSERT_TRUE(share::receive_reply(notices, 5, reply));
    EXPECT_EQ(reply.tag(), share::tag::SUBA);
}

TEST(VantordTls, TheSettingsNameTheFilesAndKeepPlainConnections) {
    TempDir dir;
    server::ServerSettings settings;
    // A non-ASCII path and an ampersand, which XML must escape, check that saving and loading give
    // the strings back unchanged.
    settings.tls_cert = "/etc/vantord/証明書.pem";
    settings.tls_key = "/etc/vantord/key & more.pem";
    settings.allow_plain = true;
    ASSERT_TRUE(server::save_server_settings(dir.file("vantord.xml"), settings));
    server::ServerSettings back;
    ASSERT_TRUE(server::load_server_settings(dir.file("vantord.xml"), back));
    EXPECT_EQ(back.tls_cert, settings.tls_cert);
    EXPECT_EQ(back.tls_key, settings.tls_key);
    EXPECT_TRUE(back.allow_plain);

    // A server told to serve TLS that cannot does not start in the clear.
    testing_support::write_file_bytes(
        dir.file("vantord.xml"), "<vantord><tls_cert value=\"" + dir.file("missing.pem") +
                                     "\"/><tls_key value=\"" + dir.file("missing.key") + "\"/></vantord>");
    VantordLaunch launch;
    launch.stderr_path = dir.file("stderr.txt");
    VantordProcess refused(VANTORD_BINARY, dir.path(), {}, launch);
    // The constructor stops reading at the first line or at the end of output. wait_exit then
    // waits up to 10 s and expects exit status 2, not a running server.
    EXPECT_EQ(refused.wait_exit(10), 2);
    EXPECT_NE(testing_support::read_file_bytes(dir.file("stderr.txt")).find("cannot serve TLS"),
              std::string::npos);
}
