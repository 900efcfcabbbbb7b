// The parts of accounts below the wire: password and token forms, the login throttle, the
// account file shared by the server and the `vantord user` command, the login rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "server/AccessPolicy.h"
#include "server/Authenticator.h"
#include "server/Credentials.h"
#include "server/FileAccountStore.h"
#include "server/LoginThrottle.h"
#include "support/TempDir.h"

using namespace server;
using testing_support::TempDir;

namespace {

// A fixed instant that the store tests read time from, so token expiry can be checked at exact
// offsets such as kNow + 100.
constexpr memo::Time kNow = 1'800'000'000;

// Holds a memo::ScopedClock fed by `current`, so a test moves the time the stores see by assigning
// `current`. The lambda captures `this`, so the struct must stay where it was built while the
// scope lives.
struct Clock {
    memo::Time current = kNow;
    memo::ScopedClock scope{[this] { return current; }};
};

}  // namespace

// The stored form must start with $argon2id$ and must not contain the password. Two hashes of one
// password differ, and only the exact password matches. Tokens are 64 lowercase hex digits, 100 of
// them are all distinct, and a token's hash is repeatable, differs from the token and differs
// between tokens.
TEST(Credentials, PasswordsAreArgon2idAndTokensRandomWithAStableHash) {
    std::optional<std::string> stored = credentials::hash_password("pässword");
    ASSERT_TRUE(stored);
    // rfind starting at position 0 can only match at index 0, so this checks the prefix.
    EXPECT_EQ(stored->rfind("$argon2id$", 0), 0u) << *stored;
    EXPECT_EQ(stored->find("pässword"), std::string::npos);
    EXPECT_NE(credentials::hash_password("pässword"), stored) << "a salt of its own each time";
    EXPECT_TRUE(credentials::password_matches(*stored, "pässword"));
    EXPECT_FALSE(credentials::password_matches(*stored, "password"));
    EXPECT_FALSE(credentials::password_matches(*stored, ""));
    // An empty value, a plain password, an Argon2i hash and a $2y$ hash must all fail. Matching
    // therefore accepts only Argon2id and never compares against plain text.
    for (const char* other :
         {"", "pässword", "$argon2i$v=19$m=65536,t=2,p=1$x$y", "$2y$10$abcdefghijklmnopqrstuv"})
        EXPECT_FALSE(credentials::password_matches(other, "pässword"))
            << "'" << other << "' is no Argon2id hash";

    // The set keeps only distinct strings, so a size of 100 after 100 draws means no two tokens
    // collided.
    std::set<std::string> tokens;
    for (int i = 0; i < 100; ++i) {
        std::string token = credentials::new_token();
        // 64 hex digits carry 256 bits.
        ASSERT_EQ(token.size(), 64u);
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
        tokens.insert(token);
    }
    EXPECT_EQ(tokens.size(), 100u);
    // In a set of 100 distinct strings, the first and the last are different tokens. They are used
    // below to show that distinct tokens hash apart.
    const std::string token = *tokens.begin();
    EXPECT_EQ(credentials::token_hash(token), credentials::token_hash(token));
    EXPECT_NE(credentials::token_hash(token), token);
    EXPECT_NE(credentials::token_hash(token), credentials::token_hash(*tokens.rbegin()));
}

// The throttle allows a burst of 3 and refills one attempt every 10 s. Three failures at t0 spend
// the burst, and +9 s is still refused. At +10 s one attempt is back; failing it empties the
// bucket again. At +40 s the burst is full again, and a success drops the key.
TEST(LoginThrottleTest, ABurstOfFailuresThenOnePerRefill) {
    LoginThrottle throttle({3, std::chrono::seconds(10)});
    const auto t0 = LoginThrottle::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(throttle.allows("a", t0)) << i;
        throttle.failed("a", t0);
    }
    EXPECT_FALSE(throttle.allows("a", t0));
    EXPECT_FALSE(throttle.allows("a", t0 + std::chrono::seconds(9)));
    EXPECT_TRUE(throttle.allows("b", t0)) << "keys are counted apart";
    EXPECT_TRUE(throttle.allows("a", t0 + std::chrono::seconds(10))) << "one attempt back per refill";
    throttle.failed("a", t0 + std::chrono::seconds(10));
    EXPECT_FALSE(throttle.allows("a", t0 + std::chrono::seconds(10)));
    // Counting from the failure at +10 s, 30 s is three refills of 10 s, which restores all 3
    // attempts.
    EXPECT_TRUE(throttle.allows("a", t0 + std::chrono::seconds(40))) << "all back in time";
    throttle.succeeded("a");
    // A success forgets the key entirely, leaving no entries.
    EXPECT_EQ(throttle.size(), 0u);
}

// The throttle tracks at most 100 keys. 10,000 distinct keys, each failing once, must still leave
// at most 100 entries.
TEST(LoginThrottleTest, AFloodOfKeysCostsBoundedMemory) {
    LoginThrottle throttle({2, std::chrono::seconds(60)}, 100);
    const auto t0 = LoginThrottle::Clock::time_point{} + std::chrono::hours(1);
    throttle.failed("kept", t0);
    throttle.failed("kept", t0);
    for (int i = 0; i < 10000; ++i) throttle.failed("key" + std::to_string(i), t0 + std::chrono::minutes(2));
    EXPECT_LE(throttle.size(), 100u);
}

// The third field is true in every case. An authenticated connection is Open and an
// unauthenticated one needs login, whatever loopback and protected mode say.
TEST(AccessPolicyWithAccounts, EveryConnectionMustNameItsUser) {
    struct Case {
        bool loopback;
        bool protected_mode;
        bool authenticated;
        Access expected;
    };
    const Case cases[] = {
        {true, true, false, Access::NeedsLogin},   {false, true, false, Access::NeedsLogin},
        {false, false, false, Access::NeedsLogin}, {false, true, true, Access::Open},
        {true, false, true, Access::Open},
    };
    for (const Case& c : cases) {
        AccessFacts facts{c.loopback, c.protected_mode, true, c.authenticated};
        EXPECT_EQ(access_of(facts), c.expected)
            << c.loopback << " " << c.protected_mode << " " << c.authenticated;
    }
}

// Two stores on one directory each read the changes the other writes to the file.
TEST(FileAccountStoreTest, TheServerAndTheCommandSeeEachOthersChanges) {
    TempDir dir;
    FileAccountStore server(dir.path());
    FileAccountStore command(dir.path());  // another process, as far as the file goes
    EXPECT_FALSE(server.has_accounts());
    EXPECT_EQ(command.add("alice", "$argon2id$a"), AccountStore::Change::Done);
    EXPECT_TRUE(server.has_accounts());
    EXPECT_EQ(server.password_hash("alice"), "$argon2id$a");
    // Masking with perms::all drops everything but the permission bits, which must be exactly
    // owner read and write.
    EXPECT_EQ(std::filesystem::status(dir.file("account.xml")).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    Clock clock;
    // The token expires at kNow + 100: it is live at kNow and gone at exactly kNow + 100, as
    // checked below.
    ASSERT_TRUE(server.add_token("hash-1", "alice", kNow + 100));
    // Adding an account rewrites the file. That rewrite must keep the server's token, and the name
    // with &, < and " must survive the round trip.
    EXPECT_EQ(command.add("\x83\x81&<\"", "$argon2id$b"), AccountStore::Change::Done) << "the token is kept";
    EXPECT_EQ(command.token_user("hash-1", kNow), "alice");
    // names() sorts by unsigned bytes: 'a' is 0x61 and the other name starts with 0x83, so alice
    // comes first.
    EXPECT_EQ(server.names(), (std::vector<std::string>{"alice", "\x83\x81&<\""})) << "byte order";
    EXPECT_EQ(server.token_user("hash-1", kNow + 100), std::nullopt) << "expired";
    EXPECT_FALSE(server.add_token("hash-2", "carol", kNow + 100)) << "no such account";
    EXPECT_EQ(command.add("alice", "x"), AccountStore::Change::Exists);
    EXPECT_EQ(command.set_password("carol", "x"), AccountStore::Change::Unknown);

    // Changing the password must drop every token of that name.
    ASSERT_EQ(command.set_password("alice", "$argon2id$c"), AccountStore::Change::Done);
    EXPECT_EQ(server.token_user("hash-1", kNow), std::nullopt) << "a new password revokes the tokens";
    ASSERT_TRUE(server.add_token("hash-3", "alice", kNow + 100));
    // Removing an account drops its tokens, and a second removal from the other store reports
    // Unknown.
    ASSERT_EQ(command.remove("alice"), AccountStore::Change::Done);
    EXPECT_EQ(server.token_user("hash-3", kNow), std::nullopt);
    EXPECT_EQ(server.remove("alice"), AccountStore::Change::Unknown);
}

// The test makes kMaxTokensPerName + 5 logins, one second apart, all valid until kNow + 1000. The
// oldest tokens are dropped and the newest is kept, and a reload from the file shows exactly the
// maximum.
TEST(FileAccountStoreTest, TokensPerNameAreBounded) {
    TempDir dir;
    Clock clock;
    FileAccountStore store(dir.path());
    ASSERT_EQ(store.add("alice", "$argon2id$a"), AccountStore::Change::Done);
    const std::size_t logins = AccountStore::kMaxTokensPerName + 5;
    for (std::size_t i = 0; i < logins; ++i) {
        // Each login is a second later, so the tokens have a strict age order.
        clock.current = kNow + static_cast<memo::Time>(i);
        ASSERT_TRUE(store.add_token("h" + std::to_string(i), "alice", kNow + 1000));
    }
    EXPECT_EQ(store.token_user("h0", clock.current), std::nullopt) << "the oldest went";
    EXPECT_EQ(store.token_user("h" + std::to_string(logins - 1), clock.current), "alice");
    // A fresh store reads only the file, so this counts what was written out.
    FileAccountStore again(dir.path());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < logins; ++i)
        kept += again.token_user("h" + std::to_string(i), clock.current) ? 1 : 0;
    EXPECT_EQ(kept, AccountStore::kMaxTokensPerName);
}

// The file holds XML cut off mid-tag. The store reports damage and says accounts exist, so every
// browser must log in, yet it yields no password hash. Writes fail, and the file's bytes stay as
// they were.
TEST(FileAccountStoreTest, ADamagedFileShutsTheServerAndIsNeverOverwritten) {
    TempDir dir;
    const std::string damaged = "<accounts><account name=\"alice\" password=\"x\"";
    testing_support::write_file_bytes(dir.file("account.xml"), damaged);
    FileAccountStore store(dir.path());
    EXPECT_TRUE(store.damaged());
    EXPECT_TRUE(store.has_accounts()) << "every browser must log in";
    EXPECT_EQ(store.password_hash("alice"), std::nullopt) << "and none can";
    EXPECT_EQ(store.add("bob", "$argon2id$b"), AccountStore::Change::Failed);
    EXPECT_FALSE(store.add_token("h", "alice", memo::now() + 10));
    EXPECT_EQ(testing_support::read_file_bytes(dir.file("account.xml")), damaged);
}

// A right password gets a token and a lifetime of 3600. The file must not contain the raw token.
// Every failure must look the same: one status, an empty token and a zero lifetime. Malformed
// tokens map to no user.
TEST(AuthenticatorTest, LoginsGiveTokensAndFailuresLookAlike) {
    TempDir dir;
    FileAccountStore store(dir.path());
    Authenticator::Options options;
    options.token_lifetime = std::chrono::seconds(3600);
    Authenticator authenticator(store, options);
    EXPECT_FALSE(authenticator.accounts_exist());
    ASSERT_EQ(store.add("alice", *credentials::hash_password("right")), AccountStore::Change::Done);

    share::LoginAnswer ok = authenticator.login({"alice", "right"}, "192.0.2.1");
    ASSERT_EQ(ok.status, share::LoginStatus::Ok);
    EXPECT_EQ(ok.lifetime, 3600u);
    EXPECT_EQ(authenticator.user_of(ok.token), "alice");
    EXPECT_EQ(testing_support::read_file_bytes(dir.file("account.xml")).find(ok.token), std::string::npos)
        << "only the token's hash is kept";

    struct Case {
        share::Login login;
        const char* why;
    };
    const Case failures[] = {
        {{"alice", "wrong"}, "a wrong password"},
        {{"carol", "right"}, "an unknown name"},
        {{"", ""}, "no name"},
        {{std::string(300, 'a'), "right"}, "a name too long for any account"},
        {{"alice", std::string(2000, 'p')}, "a password too long for any account"},
    };
    for (const Case& c : failures) {
        // &c - failures is the case's index, so each failure comes from its own address and no
        // attempt is throttled.
        share::LoginAnswer answer = authenticator.login(c.login, "192.0.2." + std::to_string(&c - failures));
        EXPECT_EQ(answer.status, share::LoginStatus::WrongNameOrPassword) << c.why;
        EXPECT_TRUE(answer.token.empty()) << c.why;
        EXPECT_EQ(answer.lifetime, 0u) << c.why;
    }
    // An empty token, 64 zeros, 65 characters, and a real token with one extra character.
    for (const std::string& token :
         {std::string(), std::string(64, '0'), std::string(65, 'a'), ok.token + "x"})
        EXPECT_EQ(authenticator.user_of(token), std::nullopt) << token;
}

// Each address gets 3 attempts, refilled one per 60 s. Three failures under different names from
// .9 spend the burst, so even the right password is refused there. Another address is unaffected,
// and after 60 s one attempt returns.
TEST(AuthenticatorTest, AnAddressThatFailsTooOftenWaits) {
    TempDir dir;
    FileAccountStore store(dir.path());
    ASSERT_EQ(store.add("alice", *credentials::hash_password("right")), AccountStore::Change::Done);
    Authenticator::Options options;
    options.per_address = {3, std::chrono::seconds(60)};
    Authenticator authenticator(store, options);
    const auto t0 = Authenticator::Clock::now();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(authenticator.login({"name" + std::to_string(i), "x"}, "192.0.2.9", t0).status,
                  share::LoginStatus::WrongNameOrPassword);
    EXPECT_EQ(authenticator.login({"alice", "right"}, "192.0.2.9", t0).status,
              share::LoginStatus::TooManyAttempts)
        << "names spread over one address are counted together";
    EXPECT_EQ(authenticator.login({"alice", "right"}, "192.0.2.10", t0).status, share::LoginStatus::Ok);
    EXPECT_EQ(authenticator.login({"alice", "right"}, "192.0.2.9", t0 + std::chrono::seconds(60)).status,
              share::LoginStatus::Ok);
}
