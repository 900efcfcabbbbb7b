// Protected mode in the real vantord, listening on every address of the test's own network:
// a client from 192.0.2.1 is refused, one from the loopback range served.
#include <gtest/gtest.h>

#include "RawConnection.h"
#include "VantordProcess.h"
#include "foundation/util/ShiftJis.h"
#include "share/client/ShareClient.h"
#include "share/protocol/Access.h"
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

// Counts overlapping matches because each search restarts one byte after the last hit: "aa" in
// "aaa" counts 2.
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The constructor uses dir before process because members are built in declaration order. On
// destruction the order reverses, so process goes before the temporary directory it runs in.
struct Server {
    // Extra command-line options go to vantord unchanged. any_address makes it listen beyond the
    // loopback, so kOtherAddress can reach it.
    explicit Server(std::vector<std::string> extra = {}) {
        VantordLaunch launch;
        launch.any_address = true;
        launch.stderr_path = dir.file("stderr.txt");
        process = std::make_unique<VantordProcess>(VANTORD_BINARY, dir.path(), std::move(extra), launch);
    }
    // Reads the whole stderr file. The test calls this only after stop(), so the log is complete.
    std::string errors() { return testing_support::read_file_bytes(dir.file("stderr.txt")); }

    TempDir dir;
    std::unique_ptr<VantordProcess> process;
};

// A user-list request with an empty payload. A served client gets USRL with one zero 32-bit field,
// and a refused one gets DENY, so the reply tells the two cases apart.
const std::string kUsers = chunk("QUSR", "");

}  // namespace

TEST(ProtectedModeNetwork, AnotherAddressIsDeniedAndTheLoopbackServed) {
    Server server;
    ASSERT_TRUE(server.process->running()) << server.process->first_line();
    const int port = server.process->port();

    RawConnection away(port, kOtherAddress);
    ASSERT_TRUE(away.connected());
    away.send_bytes(kUsers);
    std::string reply = away.reply();
    const std::string reason = tarn::sjis_literal(
        "この共有サーバーは保護モードのため、サーバーと同じコンピューターからの接続だけを受け付けています。"
        "サーバーの管理者にアカウントを作ってもらってください。");
    // The reason is compared as Shift_JIS bytes, as the server sends it, inside a DENY chunk with
    // a length-prefixed string.
    EXPECT_EQ(reply, chunk("DENY", str(reason)));
    // A notice connection is refused the same way, and nothing else on the connection is served.
    away.send_bytes(chunk("SUBS", le32(1) + str("me") + le32(1) + str("http://a/")));
    EXPECT_EQ(away.reply(), chunk("DENY", str(reason)));

    // A new connection whose first request is a different tag is refused too. Only the four-byte
    // tag is checked here.
    RawConnection again(port, kOtherAddress);
    again.send_bytes(chunk("GMEM", str("http://a/")));
    EXPECT_EQ(again.reply().substr(0, 4), "DENY");

    // Two loopback addresses, so that the whole loopback range is served and not only 127.0.0.1.
    for (const char* here : {"127.0.0.1", "127.0.0.2"}) {
        RawConnection local(port, here);
        local.send_bytes(kUsers);
        EXPECT_EQ(local.reply(), chunk("USRL", le32(0))) << here;
    }
    ASSERT_EQ(server.process->stop(), 0);
    const std::string errors = server.errors();
    // Three requests were refused over two connections, yet the log names the address exactly
    // once.
    EXPECT_EQ(count_of(errors, "protected mode refused a connection from 192.0.2.1"), 1u) << errors;
    // The log also names the option that turns protected mode off.
    EXPECT_NE(errors.find("--protected-mode off"), std::string::npos) << errors;
}

// Through the client library the refusal shows as failure: the query is unsuccessful, the send
// returns false, and the search returns no value.
TEST(ProtectedModeNetwork, AnOldBrowserFromAnotherAddressSeesFailedExchanges) {
    Server server;
    ASSERT_TRUE(server.process->running());
    share::ShareClient client(kOtherAddress, server.process->port());
    EXPECT_FALSE(client.query({"http://a/", 0, false}).success);
    EXPECT_FALSE(client.send_message({"me", "you", "hi"}));
    EXPECT_FALSE(client.search({}).has_value());
}

TEST(ProtectedModeNetwork, TurnedOffByOptionOrSettingEveryAddressIsServed) {
    // Protected mode turned off by a command-line option.
    Server by_option({"--protected-mode", "off"});
    ASSERT_TRUE(by_option.process->running());
    RawConnection away(by_option.process->port(), kOtherAddress);
    away.send_bytes(kUsers);
    EXPECT_EQ(away.reply(), chunk("USRL", le32(0)));

    // Protected mode turned off by a vantord.xml setting in a separate directory, with no option.
    TempDir dir;
    testing_support::write_file_bytes(dir.file("vantord.xml"),
                                      "<vantord><protected_mode value=\"off\"/></vantord>");
    VantordLaunch launch;
    launch.any_address = true;
    VantordProcess by_setting(VANTORD_BINARY, dir.path(), {}, launch);
    ASSERT_TRUE(by_setting.running());
    RawConnection other(by_setting.port(), kOtherAddress);
    other.send_bytes(kUsers);
    EXPECT_EQ(other.reply(), chunk("USRL", le32(0)));
    // The process stops cleanly before the file is read, so the check sees the settings as the
    // server last wrote them.
    ASSERT_EQ(by_setting.stop(), 0);
    EXPECT_NE(
        testing_support::read_file_bytes(dir.file("vantord.xml")).find("<protected_mode value=\"off\"/>"),
        std::string::npos)
        << "the setting survives the save at the end";
}
