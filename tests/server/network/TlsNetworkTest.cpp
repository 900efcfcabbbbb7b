// TLS in the real vantord on every address of the test's own network: a plain connection
// from another address is refused (unless the settings keep plain connections), an
// encrypted one is served, and the loopback keeps both.
#include <gtest/gtest.h>

#include "RawConnection.h"
#include "VantordProcess.h"
#include "foundation/tls/CertificateFile.h"
#include "foundation/util/ShiftJis.h"
#include "share/client/ShareClient.h"
#include "support/ChunkBytes.h"
#include "support/PrivateNetwork.h"
#include "support/TempDir.h"

using fixture::chunk;
using fixture::le32;
using fixture::str;
using testing_support::kOtherAddress;
using testing_support::RawConnection;
using testing_support::TempDir;
using testing_support::VantordLaunch;
using testing_support::VantordProcess;

namespace {

// Same empty user-list request: USRL with a zero field when served, DENY when refused.
const std::string kUsers = chunk("QUSR", "");

// Protected mode off, so that only the TLS rule decides.
std::unique_ptr<VantordProcess> tls_server(const TempDir& dir) {
    VantordLaunch launch;
    launch.any_address = true;
    // With --tls-self-signed the server writes tls-cert.pem into its own directory. The first test
    // reads it from there to pin the fingerprint.
    return std::make_unique<VantordProcess>(
        VANTORD_BINARY, dir.path(), std::vector<std::string>{"--tls-self-signed", "--protected-mode", "off"},
        launch);
}

}  // namespace

TEST(TlsNetwork, APlainConnectionFromAnotherAddressIsRefused) {
    TempDir dir;
    auto server = tls_server(dir);
    ASSERT_TRUE(server->running()) << server->first_line();
    const int port = server->port();

    RawConnection plain(port, kOtherAddress);
    plain.send_bytes(kUsers);
    const std::string reason = tarn::sjis_literal(
        "この共有サーバーは暗号化した接続だけを受け付けます。共有の設定で「暗号化（TLS）」にチェックを入れて"
        "ください。");
    EXPECT_EQ(plain.reply(), chunk("DENY", str(reason)));
    // Even a login sent after the refusal gets DENY, so the connection stays refused for every
    // later request.
    plain.send_bytes(chunk("LOGN", str("alice") + str("secret")));
    EXPECT_EQ(plain.reply().substr(0, 4), "DENY") << "no password crosses the network in the clear";

    // A plain connection from the loopback gets the normal USRL answer under the same TLS
    // settings.
    RawConnection local(port, "127.0.0.1");
    local.send_bytes(kUsers);
    EXPECT_EQ(local.reply(), chunk("USRL", le32(0))) << "this machine keeps plain connections";

    // The trust is pinned to the certificate fingerprint for exactly this address and port. If the
    // file can't be read, an empty fingerprint is pinned instead.
    auto trust = std::make_shared<share::ServerTrust>("");
    trust->pin(kOtherAddress, port,
               tarn::CertificateFile::fingerprint(dir.file("tls-cert.pem")).value_or(""));
    // The first argument is true here, against false in the test below, where the same server
    // refuses the browser with the TLS reason.
    auto access = std::make_shared<share::ShareAccess>(true, trust, share::ShareAccess::Login{});
    EXPECT_TRUE(share::ShareClient(kOtherAddress, port, access).query({"http://a/", 0, false}).success)
        << "encrypted, another address is served";
}

TEST(TlsNetwork, TheSettingKeepsPlainConnectionsFromEverywhere) {
    TempDir dir;
    testing_support::write_file_bytes(dir.file("vantord.xml"),
                                      "<vantord><allow_plain value=\"on\"/></vantord>");
    auto server = tls_server(dir);
    ASSERT_TRUE(server->running());
    RawConnection plain(server->port(), kOtherAddress);
    plain.send_bytes(kUsers);
    EXPECT_EQ(plain.reply(), chunk("USRL", le32(0)));
}

TEST(TlsNetwork, ABrowserThatMustUseTlsIsToldWhyOnce) {
    TempDir dir;
    auto server = tls_server(dir);
    ASSERT_TRUE(server->running());
    // This browser has no trust object and carries a login, so a refused exchange also concerns
    // whether it may log in.
    auto access =
        std::make_shared<share::ShareAccess>(false, nullptr, share::ShareAccess::Login{"alice", "pw"});
    EXPECT_FALSE(
        share::ShareClient(kOtherAddress, server->port(), access).query({"http://a/", 0, false}).success);
    // The last report records why the exchange failed: Refused, with the server's reason in
    // Shift_JIS in its detail.
    share::ShareAccess::Report report = access->last_report();
    EXPECT_EQ(report.trouble, share::ShareAccess::Trouble::Refused);
    EXPECT_NE(report.detail.find(tarn::sjis_literal("暗号化（TLS）")), std::string::npos);
    EXPECT_FALSE(access->may_log_in()) << "no login is tried again at every exchange";
}
