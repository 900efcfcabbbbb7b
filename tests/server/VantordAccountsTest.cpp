// Accounts in the real vantord: who may do what, decided by the server from the user a
// connection named, for every store (see VantordAccounts.h).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <thread>

#include "VantordAccounts.h"
#include "memo/MemoPackage.h"
#include "memo/StampObject.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "support/ChunkBytes.h"

using fixture::chunk;
using fixture::le32;
using fixture::str;
using testing_support::parse_reply;
using testing_support::RawConnection;
using testing_support::tag_of;
using testing_support::VantordAccounts;

namespace {

// Fixed ids let a test find the same stamp again in a package it fetched back.
const memo::ObjectId kLocked(1, 2, 3, 4);
const memo::ObjectId kUnlocked(5, 6, 7, 8);

memo::StampObject* stamp(memo::MemoPackage& package, const memo::ObjectId& id) {
    // The cast is unchecked; callers use it only for ids made in alices_page, where each object is
    // a StampObject.
    return static_cast<memo::StampObject*>(package.find_by_id(id));
}

// Alice's page: a locked stamp of hers and, unless `locked_only`, an unlocked one.
std::unique_ptr<memo::MemoPackage> alices_page(const std::string& address, bool with_lock) {
    // Both stamps belong to alice; only kLocked is locked, and only when with_lock is true.
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = address;
    for (const memo::ObjectId& id : {kLocked, kUnlocked}) {
        auto object = std::make_unique<memo::StampObject>();
        object->set_id(id);
        object->set_owner("alice");
        object->name = "original";
        object->set_locked(with_lock && id == kLocked);
        package->add_object(std::move(object));
    }
    return package;
}

// One request, then the whole reply from the same connection.
std::string exchange(RawConnection& c, const tarn::Chunk& request) {
    c.send_bytes(tarn::chunk_bytes(request));
    return c.reply();
}

// The stored package on `c` (GMEM), null when the reply is no AMEM.
std::unique_ptr<memo::MemoPackage> fetch(RawConnection& c, const std::string& address) {
    tarn::Chunk reply = parse_reply(exchange(c, share::package_fetch_request(address)));
    // Null also covers a refusal such as DENY, which lets commit_change fall back.
    if (reply.tag() != share::tag::AMEM) return nullptr;
    auto package = std::make_unique<memo::MemoPackage>();
    if (!share::read_package(reply, *package)) return nullptr;
    return package;
}

// A commit as browsers make it: fetch on the connection, change what came (or the page as
// alice made it, when nothing came), commit on the same connection.
std::string commit_change(RawConnection& c, const std::string& address,
                          const std::function<void(memo::MemoPackage&)>& change) {
    std::unique_ptr<memo::MemoPackage> package = fetch(c, address);
    // When the fetch was refused, the change is applied to alice's page as it was made, so the
    // commit is still sent and the server decides.
    if (!package) package = alices_page(address, true);
    change(*package);
    // Every object, kept or added, gets the time memo::now() + 5 before the commit.
    for (std::size_t i = 0; i < package->object_count(); ++i)
        package->object_at(i)->set_time(memo::now() + 5);
    return exchange(c, share::package_commit_request(*package));
}

void add_stamp(memo::MemoPackage& package, const std::string& owner) {
    // The new stamp gets no id here, only an owner and a name.
    auto object = std::make_unique<memo::StampObject>();
    object->set_owner(owner);
    object->name = "added";
    package.add_object(std::move(object));
}

// The order of Who is the index into both kWhoNames and each Case's expected replies, so the three
// must stay aligned.
enum Who { kNoAccount, kWrongToken, kOtherUser, kRightUser };
const char* const kWhoNames[] = {"no account", "wrong token", "other user", "right user"};

}  // namespace

// Every request from each of four connections: one that named nobody, one with a token the
// server never gave, bob's, and alice's, on a page of alice's with a locked and an
// unlocked stamp of hers.
TEST_P(VantordAccounts, EveryRequestByWhoAsks) {
    // expected holds the reply tag for each Who in turn; with_lock says whether the prepared
    // page's kLocked stamp is locked.
    struct Case {
        const char* name;
        // Sends the request on `c` as `me` would; answers the whole reply.
        std::function<std::string(RawConnection& c, const std::string& page, const std::string& me)> send;
        std::array<const char*, 4> expected;
        bool with_lock = true;
    };
    using Fn = std::function<void(memo::MemoPackage&)>;
    // Wraps a package change into a send function that ignores who is sending, for cases where the
    // change does not depend on the user.
    auto commit = [](Fn change) {
        return [change](RawConnection& c, const std::string& page, const std::string&) {
            return commit_change(c, page, change);
        };
    };
    // The pattern: connections with no user or a bad token are denied everything but LOGN, bob may
    // read and may add or change what is not locked, and alice may do anything except give an
    // object another author.
    const std::vector<Case> cases = {
        {"QUSR",
         [](RawConnection& c, auto&, auto&) { return exchange(c, share::user_list_request()); },
         {"DENY", "DENY", "USRL", "USRL"}},
        {"QURL",
         [](RawConnection& c, auto& page, auto&) {
             return exchange(c, share::address_query_request({page, 0, false}));
         },
         {"DENY", "DENY", "RURL", "RURL"}},
        {"GMEM",
         [](RawConnection& c, auto& page, auto&) { return exchange(c, share::package_fetch_request(page)); },
         {"DENY", "DENY", "AMEM", "AMEM"}},
        {"SURL",
         [](RawConnection& c, auto&, auto&) {
             return exchange(c, share::search_request({share::kSearchText, 0, 0, "own"}));
         },
         {"DENY", "DENY", "RESL", "RESL"}},
        {"IMSG",
         [](RawConnection& c, auto&, auto&) {
             return exchange(c, share::message_send_request({"alice", "bob", "hi"}));
         },
         {"DENY", "DENY", "ACKM", "ACKM"}},
        {"QMSG",
         [](RawConnection& c, auto&, auto&) { return exchange(c, share::message_poll_request("alice")); },
         {"DENY", "DENY", "RMSG", "RMSG"}},
        {"SUBS",
         [](RawConnection& c, auto& page, auto&) {
             return exchange(c, share::subscription_request({1, "alice", {page}}));
         },
         {"DENY", "DENY", "SUBA", "SUBA"}},
        {"LOGN with a wrong password",
         [](RawConnection& c, auto&, auto&) { return exchange(c, share::login_request("carol", "x")); },
         {"TOKN", "TOKN", "TOKN", "TOKN"}},
        {"CMEM adding an object of one's own",
         [](RawConnection& c, const std::string& page, const std::string& me) {
             // me is bob on the other-user connection, so bob adds a stamp in his own name and is
             // accepted.
             return commit_change(c, page, [&](memo::MemoPackage& p) { add_stamp(p, me); });
         },
         {"DENY", "DENY", "ACKM", "ACKM"}},
        {"CMEM adding an object in alice's name",
         commit([](memo::MemoPackage& p) { add_stamp(p, "alice"); }),
         {"DENY", "DENY", "ERRO", "ACKM"}},
        {"CMEM changing a locked object",
         commit([](memo::MemoPackage& p) { stamp(p, kLocked)->name = "changed"; }),
         {"DENY", "DENY", "ERRO", "ACKM"}},
        {"CMEM unlocking a locked object",
         commit([](memo::MemoPackage& p) { stamp(p, kLocked)->set_locked(false); }),
         {"DENY", "DENY", "ERRO", "ACKM"}},
        {"CMEM removing a locked object",
         commit([](memo::MemoPackage& p) { p.remove_object(stamp(p, kLocked)); }),
         {"DENY", "DENY", "ERRO", "ACKM"}},
        {"CMEM changing an unlocked object",
         commit([](memo::MemoPackage& p) { stamp(p, kUnlocked)->name = "changed"; }),
         {"DENY", "DENY", "ACKM", "ACKM"}},
        {"CMEM removing an unlocked object",
         commit([](memo::MemoPackage& p) { p.remove_object(stamp(p, kUnlocked)); }),
         {"DENY", "DENY", "ACKM", "ACKM"}},
        {"CMEM locking an unlocked object",
         commit([](memo::MemoPackage& p) { stamp(p, kUnlocked)->set_locked(true); }),
         {"DENY", "DENY", "ERRO", "ACKM"}},
        {"CMEM giving an object another author",
         commit([](memo::MemoPackage& p) { stamp(p, kUnlocked)->set_owner("bob"); }),
         {"DENY", "DENY", "ERRO", "ERRO"}},
        {"DMEM of a page with a locked object",
         [](RawConnection& c, auto& page, auto&) { return exchange(c, share::package_delete_request(page)); },
         {"DENY", "DENY", "ERRO", "ACKM"}},
        {"DMEM of a page without one",
         [](RawConnection& c, auto& page, auto&) { return exchange(c, share::package_delete_request(page)); },
         {"DENY", "DENY", "ACKM", "ACKM"},
         false},
    };

    // Each token is made once and used for every case, which keeps the login count per name low.
    const std::string alice = token_of("alice");
    const std::string bob = token_of("bob");
    // Reads a page through a fresh alice session; the raw reply bytes serve as the record of what
    // is stored.
    auto stored = [&](const std::string& page) {
        auto c = session(alice);
        return exchange(*c, share::package_fetch_request(page));
    };
    int number = 0;
    for (const Case& c : cases) {
        ++number;
        for (int who = kNoAccount; who <= kRightUser; ++who) {
            // A page for each pair of case and Who, so every request starts from a page no earlier
            // request has touched.
            const std::string page = "http://own.test/" + std::to_string(number) + "/" + std::to_string(who);
            {
                // The preparing session lives only in this block, and its commit swaps whatever
                // was fetched for a fresh alice page.
                auto prepare = session(alice);
                ASSERT_EQ(commit_change(*prepare, page,
                                        [&](memo::MemoPackage& p) {
                                            std::unique_ptr<memo::MemoPackage> fresh =
                                                alices_page(page, c.with_lock);
                                            p.assign(*fresh);
                                        }),
                          chunk("ACKM", ""))
                    << c.name;
            }
            const std::string before = stored(page);
            std::unique_ptr<RawConnection> connection;
            std::string auth;
            switch (who) {
                case kNoAccount:
                    connection = std::make_unique<RawConnection>(server_->port());
                    break;
                case kWrongToken:
                    // A token of 64 'a's was never issued: its AUTH is denied, but the connection
                    // stays open and the case's request still goes out on it.
                    connection = session(std::string(64, 'a'), &auth);
                    EXPECT_EQ(tag_of(auth), "DENY");
                    break;
                case kOtherUser:
                    connection = session(bob, &auth);
                    EXPECT_EQ(auth, chunk("ACKM", ""));
                    break;
                case kRightUser:
                    connection = session(alice, &auth);
                    EXPECT_EQ(auth, chunk("ACKM", ""));
                    break;
            }
            // Only bob's connection acts as bob; the connections with no user or a bad token are
            // denied, so the name they use does not matter.
            const std::string me = who == kOtherUser ? "bob" : "alice";
            const std::string reply = c.send(*connection, page, me);
            EXPECT_EQ(tag_of(reply), c.expected[who]) << c.name << ", " << kWhoNames[who];
            // A refusal must leave the stored page byte for byte as it was before the request.
            if (tag_of(reply) == "DENY" || tag_of(reply) == "ERRO") {
                EXPECT_EQ(stored(page), before) << c.name << ", " << kWhoNames[who] << ": nothing was stored";
            }
        }
    }
}

TEST_P(VantordAccounts, MessagesGoInTheUsersNameAndOnlyToIt) {
    auto bob = session(token_of("bob"));
    auto alice = session(token_of("alice"));
    // Bob names alice as the sender, and the server still accepts the message.
    EXPECT_EQ(exchange(*bob, share::message_send_request({"alice", "alice", "not from alice"})),
              chunk("ACKM", ""));
    // Bob asking for alice's messages is handed his own (none), never hers.
    EXPECT_EQ(exchange(*bob, share::message_poll_request("alice")), chunk("RMSG", le32(0)));
    // Alice finds the message with bob as sender, so the server replaced the sender bob gave.
    EXPECT_EQ(exchange(*alice, share::message_poll_request("bob")),
              chunk("RMSG", le32(1) + chunk("MSGN", str("bob") + str("alice") + str("not from alice"))))
        << "the sender is the user who sent it";
    EXPECT_EQ(exchange(*alice, share::user_list_request()),
              chunk("USRL", le32(2) + str("alice") + str("bob")))
        << "with accounts the names are the accounts'";
}

TEST_P(VantordAccounts, ASubscriptionIsTheUsersOwn) {
    auto bob = session(token_of("bob"));
    // Bob subscribes in alice's name: the server subscribes bob.
    bob->send_bytes(tarn::chunk_bytes(share::subscription_request({1, "alice", {"http://a/"}})));
    // Bob's connection stays subscribed, and its next reply is an unrequested notice.
    ASSERT_EQ(tag_of(bob->reply()), "SUBA");
    auto alice = session(token_of("alice"));
    exchange(*alice, share::message_send_request({"alice", "bob", "for bob"}));
    // The subscription was made as bob, so bob gets MWAT although the request named alice.
    EXPECT_EQ(bob->reply(), chunk("MWAT", "")) << "a message to bob reaches bob's notices";
}

TEST_P(VantordAccounts, TokensSurviveARestartAndEndWithTheirAccountOrPassword) {
    const std::string alice = token_of("alice");
    const std::string bob = token_of("bob");
    // stop() returns the server's exit status; start() makes a new process on the same data
    // directory and store.
    ASSERT_EQ(server_->stop(), 0);
    start();
    std::string auth;
    session(alice, &auth);
    EXPECT_EQ(auth, chunk("ACKM", "")) << "only the token's hash was kept, and it survived";

    // A running server sees the change at once.
    ASSERT_EQ(user("passwd", "alice", "new-pw").status, 0);
    session(alice, &auth);
    // Changing the password through the command refuses the old token at once on the running
    // server.
    EXPECT_EQ(tag_of(auth), "DENY") << "a new password ends the logins";
    EXPECT_EQ(login("alice", "alice-pw").status, share::LoginStatus::WrongNameOrPassword);
    EXPECT_EQ(login("alice", "new-pw").status, share::LoginStatus::Ok);

    ASSERT_EQ(user("remove", "bob").status, 0);
    session(bob, &auth);
    EXPECT_EQ(tag_of(auth), "DENY") << "a removed account's tokens are revoked";
    // The list shows the accounts left, one per line.
    EXPECT_EQ(user("list", "").out, "alice\n");
    // Removing an account that does not exist exits with status 1.
    EXPECT_EQ(user("remove", "bob").status, 1) << "no such account";
}

TEST_P(VantordAccounts, AKeptConnectionLosesItsUserWhenTheAccountGoes) {
    auto alice = session(token_of("alice"));
    EXPECT_EQ(tag_of(exchange(*alice, share::user_list_request())), "USRL");
    ASSERT_EQ(user("remove", "alice").status, 0);
    // Checked again within a few seconds: wait for the refusal, with a limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    std::string reply;
    while (tag_of(reply = exchange(*alice, share::user_list_request())) == "USRL" &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(tag_of(reply), "DENY");
}

TEST_P(VantordAccounts, FailedLoginsAreLimitedPerName) {
    EXPECT_EQ(login("nobody", "x").status, share::LoginStatus::WrongNameOrPassword)
        << "an unknown name and a wrong password are told alike";
    // Five wrong passwords for alice; the sixth attempt is refused even with the right password.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("alice", "guess" + std::to_string(i)).status,
                  share::LoginStatus::WrongNameOrPassword);
    share::LoginAnswer refused = login("alice", "alice-pw");
    EXPECT_EQ(refused.status, share::LoginStatus::TooManyAttempts) << "not even the right password now";
    EXPECT_TRUE(refused.token.empty());
    share::LoginAnswer other = login("bob", "bob-pw");
    // The limit counts failures per name, so bob's login from the same address still succeeds.
    EXPECT_EQ(other.status, share::LoginStatus::Ok) << "another name from the same address still logs in";
    EXPECT_EQ(other.token.size(), 64u);
    // A token is 64 characters and lives 30 days, given in seconds: 30 × 24 × 60 × 60 = 2592000.
    EXPECT_EQ(other.lifetime, 30u * 24 * 60 * 60);
}

TEST_P(VantordAccounts, TheFirstAccountMakesARunningServerAskForALogin) {
    // An empty data directory and a fresh store give a server with no accounts.
    testing_support::TempDir empty;
    const std::vector<std::string> store = GetParam().fresh_store();
    testing_support::VantordProcess open(VANTORD_BINARY, empty.path(), store);
    ASSERT_TRUE(open.running());
    RawConnection before(open.port());
    EXPECT_EQ(tag_of(exchange(before, share::user_list_request())), "USRL")
        << "no accounts: served as before";

    std::vector<std::string> args = {"user", "add", "carol", "--data-dir", empty.path()};
    args.insert(args.end(), store.begin(), store.end());
    // The password goes in on standard input, followed by a newline, as in user().
    testing_support::CommandRun added = testing_support::run_vantord(args, "carol-pw\n");
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(added.out.find("carol-pw"), std::string::npos) << "the password is never shown";
    // The server checks again for accounts while it runs; the request repeats every 50 ms for up
    // to 10 seconds until it is refused.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string reply;
    while (tag_of(reply = exchange(before, share::user_list_request())) == "USRL" &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(tag_of(reply), "DENY") << "this machine too must log in now";
}

TEST_P(VantordAccounts, TheUserCommandRefusesBadInput) {
    struct Case {
        std::vector<std::string> words;
        std::string input;
        int status;
        const char* says;
    };
    // Status 1 marks a refused account action and status 2 a malformed command; every case's error
    // text must contain its part.
    const Case cases[] = {
        {{"user", "add", "alice"}, "x", 1, "has an account already"},
        {{"user", "passwd", "carol"}, "x", 1, "has no account"},
        {{"user", "add", "carol"}, "", 1, "no password"},
        {{"user", "add", "carol"}, std::string(2000, 'p'), 1, "1024 bytes at most"},
        {{"user", "add", "\xF0\x9F\x98\x80"}, "x", 2, "Shift_JIS cannot hold"},
        {{"user", "add"}, "x", 2, "takes one name"},
        {{"user", "frobnicate", "x"}, "x", 2, "add, remove, passwd or list"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.words;
        args.insert(args.end(), {"--data-dir", dir_.path()});
        args.insert(args.end(), store_.begin(), store_.end());
        // Every input gets a newline, so even the empty password case sends one line.
        testing_support::CommandRun run = testing_support::run_vantord(args, c.input + "\n");
        EXPECT_EQ(run.status, c.status) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // A name in Japanese is kept as browsers send it (Shift_JIS) and listed as typed.
    ASSERT_EQ(user("add", "山田", "yamada-pw").status, 0);
    EXPECT_EQ(user("list", "").out, "alice\nbob\n山田\n");
    EXPECT_EQ(login("\x8e\x52\x93\x63", "yamada-pw").status, share::LoginStatus::Ok);
}
