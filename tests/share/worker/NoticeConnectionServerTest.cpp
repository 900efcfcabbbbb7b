// The notice connection against the real vantord: notices of other browsers' commits and
// messages (not of its own, named with CLID by the share worker's client), a new set of
// addresses, and a server that restarts.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "WorkerTestSupport.h"
#include "foundation/tls/CertificateFile.h"
#include "memo/MemoPackage.h"
#include "server/VantordAccounts.h"
#include "server/VantordProcess.h"
#include "share/client/ShareClient.h"
#include "share/worker/NoticeConnection.h"
#include "support/TempDir.h"

using share::LiveState;
using share::NoticeConnection;
using testing_support::CountingNoticePoster;
using testing_support::eventually;
using testing_support::TempDir;
using testing_support::VantordProcess;

namespace {

// Writes vantord.xml into the data directory with a Shift_JIS declaration and CRLF line ends,
// wrapping the given elements in a vantord root. The tests that use it pass a heartbeat value of
// 1.
void write_settings(const TempDir& dir, const std::string& elements) {
    testing_support::write_file_bytes(
        dir.file("vantord.xml"),
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<vantord>\r\n" + elements + "</vantord>\r\n");
}

// Commits an empty package at the address through a fresh ShareClient. A committer id becomes the
// client's subscriber id, which names the commit as that subscriber's own, and an empty optional
// leaves it unnamed.
bool commit(int port, const std::string& address, std::optional<std::uint32_t> committer = {}) {
    share::ShareClient client("127.0.0.1", port);
    client.set_subscriber_id(committer);
    memo::MemoPackage package;
    package.address = address;
    return client.commit(package).success;
}

// One browser's notice side: the mailbox it shares with its worker, and the connection.
struct NoticeSide {
    // Shared by the connection and the test: the connection leaves its notices, live state and
    // subscriber id here, and the test reads them back.
    share::ShareMailbox mailbox;
    CountingNoticePoster poster;
    NoticeConnection notices;
    share::Notices heard;  // everything taken so far

    NoticeSide(int port, const std::string& user, NoticeConnection::Timing timing = {})
        : notices(poster, mailbox, timing) {
        mailbox.set_settings({"127.0.0.1", port, 20, user});
    }
    // Takes the notices until `done` holds for what was heard.
    bool hear(const std::function<bool(const share::Notices&)>& done) {
        // take_notices empties the mailbox, so each poll appends only what arrived since the
        // previous one. Changes are concatenated and both flags are ORed, so a flag once seen
        // stays set in heard.
        return eventually([&] {
            share::Notices more = mailbox.take_notices();
            heard.changed.insert(heard.changed.end(), more.changed.begin(), more.changed.end());
            heard.ask_all |= more.ask_all;
            heard.message_waiting |= more.message_waiting;
            return done(heard);
        });
    }
    // Matches on address only; the change's time is ignored.
    bool heard_change(const std::string& address) const {
        for (const auto& change : heard.changed)
            if (change.address == address) return true;
        return false;
    }
};

}  // namespace

TEST(NoticeConnectionServer, HearsOtherBrowsersChangesAndMessagesButNotItsOwn) {
    TempDir dir;
    write_settings(dir, "\t<heartbeat value=\"1\"/>\r\n");
    VantordProcess server(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server.running()) << server.first_line();

    NoticeSide bob(server.port(), "bob");
    bob.notices.set_addresses({"http://a.test/", "http://b.test/"});
    ASSERT_TRUE(bob.notices.start());
    // start() only launches the connection. Live is awaited before reading the subscriber id,
    // which must then be present.
    ASSERT_TRUE(eventually([&] { return bob.mailbox.live_state() == LiveState::Live; }));
    std::optional<std::uint32_t> id = bob.mailbox.subscriber_id();
    ASSERT_TRUE(id.has_value());

    // Bob's own commit (his worker names his subscriber id) is not told back; Ann's is.
    ASSERT_TRUE(commit(server.port(), "http://a.test/", id));
    ASSERT_TRUE(commit(server.port(), "http://b.test/"));
    // The check that a.test was not heard follows the wait for b.test, which was committed after
    // it.
    ASSERT_TRUE(bob.hear([&](const share::Notices&) { return bob.heard_change("http://b.test/"); }));
    EXPECT_FALSE(bob.heard_change("http://a.test/"));
    EXPECT_FALSE(bob.heard.ask_all) << "the first subscription asks about nothing";
    // The connection tells the main loop after it left the notices in the mailbox.
    EXPECT_TRUE(eventually([&] { return bob.poster.posts > 0; }));

    share::ShareClient ann("127.0.0.1", server.port());
    ASSERT_TRUE(ann.send_message({"ann", "bob", "hello"}));
    EXPECT_TRUE(bob.hear([](const share::Notices& n) { return n.message_waiting; }));

    // A new set replaces the old one at once.
    bob.notices.set_addresses({"http://c.test/"});
    // The commit is repeated inside eventually because set_addresses returns before the new
    // subscription may be in place, and a commit made earlier would not be told.
    ASSERT_TRUE(eventually([&] {
        commit(server.port(), "http://c.test/");
        return bob.hear([&](const share::Notices&) { return bob.heard_change("http://c.test/"); });
    }));
    EXPECT_TRUE(bob.notices.stop());
}

TEST(NoticeConnectionServer, ReconnectsAfterTheServerRestartsAndAsksAboutEveryPage) {
    TempDir dir;
    write_settings(dir, "\t<heartbeat value=\"1\"/>\r\n");
    auto server = std::make_unique<VantordProcess>(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(server->running()) << server->first_line();
    const int port = server->port();

    // Backoff starts at 100 ms and is capped at 400 ms, so reconnect attempts come often while the
    // server is down.
    NoticeConnection::Timing quick;
    quick.first_backoff = std::chrono::milliseconds(100);
    quick.longest_backoff = std::chrono::milliseconds(400);
    NoticeSide bob(port, "bob", quick);
    bob.notices.set_addresses({"http://a.test/"});
    ASSERT_TRUE(bob.notices.start());
    ASSERT_TRUE(eventually([&] { return bob.mailbox.live_state() == LiveState::Live; }));

    // stop() returns the server process's exit status, which must be 0.
    ASSERT_EQ(server->stop(), 0);
    // With the server gone, the connection falls back to Polling and drops the subscriber id.
    ASSERT_TRUE(eventually([&] { return bob.mailbox.live_state() == LiveState::Polling; }));
    EXPECT_EQ(bob.mailbox.subscriber_id(), std::nullopt) << "no CLID for a server that is gone";

    // The new process is bound to the old port with --port, because the connection keeps retrying
    // the port in its settings.
    server = std::make_unique<VantordProcess>(VANTORD_BINARY, dir.path(),
                                              std::vector<std::string>{"--port", std::to_string(port)});
    ASSERT_TRUE(server->running()) << server->first_line();
    ASSERT_TRUE(eventually([&] { return bob.mailbox.live_state() == LiveState::Live; }));
    // Two sessions: the first subscription and the one after the restart.
    EXPECT_EQ(bob.notices.sessions(), 2u);
    // The session after a reconnection sets ask_all, since changes made while disconnected were
    // never told.
    EXPECT_TRUE(bob.hear([](const share::Notices& n) { return n.ask_all; }));
    EXPECT_NE(bob.mailbox.subscriber_id(), std::nullopt);

    // And the new server's notices arrive.
    ASSERT_TRUE(commit(port, "http://a.test/"));
    EXPECT_TRUE(bob.hear([&](const share::Notices&) { return bob.heard_change("http://a.test/"); }));
    EXPECT_TRUE(bob.notices.stop());
}

TEST(NoticeConnectionServer, OverTlsItLogsInAndHearsTheUsersMessages) {
    TempDir dir;
    ASSERT_EQ(
        testing_support::run_vantord({"user", "add", "bob", "--data-dir", dir.path()}, "bob-pw\n").status, 0);
    // --tls-self-signed leaves tls-cert.pem in the data directory. Its fingerprint is pinned below
    // for this host and port.
    VantordProcess server(VANTORD_BINARY, dir.path(), {"--tls-self-signed"});
    ASSERT_TRUE(server.running());
    auto trust = std::make_shared<share::ServerTrust>("");
    trust->pin("127.0.0.1", server.port(),
               tarn::CertificateFile::fingerprint(dir.file("tls-cert.pem")).value_or(""));
    auto access =
        std::make_shared<share::ShareAccess>(true, trust, share::ShareAccess::Login{"bob", "bob-pw"});

    // The settings name a user other than bob. The message to bob further down shows that the
    // subscription belongs to the account of the login token.
    NoticeSide bob(server.port(), "someone else");
    share::ShareSettings settings = bob.mailbox.settings();
    // The access is stored back into the settings before start(), so the first connection already
    // uses TLS and the login.
    settings.access = access;
    bob.mailbox.set_settings(settings);
    bob.notices.set_addresses({"http://a.test/"});
    ASSERT_TRUE(bob.notices.start());
    ASSERT_TRUE(eventually([&] { return bob.mailbox.live_state() == LiveState::Live; }))
        << "the refused SUBS made it log in, then subscribe";
    // The login left a token in the shared access object, the same one the ShareClient below is
    // given.
    EXPECT_TRUE(access->token().has_value());

    // Another browser of bob's (the token is bob's) writes to bob: the server subscribed bob,
    // whatever name the SUBS carried.
    ASSERT_TRUE(share::ShareClient("127.0.0.1", server.port(), access).send_message({"x", "bob", "hi"}));
    EXPECT_TRUE(bob.hear([](const share::Notices& n) { return n.message_waiting; }));
}
