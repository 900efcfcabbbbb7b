#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

#include "server/AccountStore.h"
#include "server/LoginThrottle.h"
#include "share/protocol/Access.h"

namespace server {

// Logins and tokens over an account store: LOGN gives a new token to a name whose password
// matches (its hash is stored, the token goes to the client once), AUTH names the user of a
// token. Failed logins are counted per address and per name (LoginThrottle); past the
// limit a login is refused without looking at the password. Password checks cost 64 MiB
// each, so only a few run at once; the others wait their turn. A name without an account
// costs the same check as one with a wrong password, so timing does not tell names.
//
// Threads: any thread. The account store outlives this object.
class Authenticator {
public:
    using Clock = LoginThrottle::Clock;
    struct Options {
        std::chrono::seconds token_lifetime{30 * 24 * 60 * 60};
        LoginThrottle::Limits per_name{5, std::chrono::seconds(60)};
        LoginThrottle::Limits per_address{20, std::chrono::seconds(10)};
        // How long "there are accounts" is believed before the store is asked again.
        std::chrono::milliseconds accounts_known_for{1000};
    };
    // Names and passwords longer than these never match (no account can have them).
    static constexpr std::size_t kMaxNameBytes = 256;
    static constexpr std::size_t kMaxPasswordBytes = 1024;
    static constexpr std::ptrdiff_t kConcurrentChecks = 2;

    Authenticator(AccountStore& store, Options options);

    // Whether the store has accounts (asked again at most once per `accounts_known_for`).
    bool accounts_exist();
    // LOGN from `address`: a token (status Ok), or WrongNameOrPassword, or TooManyAttempts.
    share::LoginAnswer login(const share::Login& login, const std::string& address,
                             Clock::time_point now = Clock::now());
    // AUTH: the token's user; nullopt for a token unknown, expired or revoked.
    std::optional<std::string> user_of(std::string_view token);

    AccountStore& store() { return store_; }
    void set_token_lifetime(std::chrono::seconds lifetime) { token_lifetime_ = lifetime.count(); }

private:
    bool password_matches(const std::optional<std::string>& stored, std::string_view password);

    AccountStore& store_;
    const Options options_;
    std::atomic<std::chrono::seconds::rep> token_lifetime_;
    LoginThrottle by_name_;
    LoginThrottle by_address_;
    std::counting_semaphore<kConcurrentChecks> checks_{kConcurrentChecks};

    std::mutex mutex_;
    std::optional<Clock::time_point> accounts_asked_;  // guarded by mutex_
    bool accounts_ = false;                            // guarded by mutex_
    std::string stand_in_;  // guarded by mutex_: checked for names without an account
};

}  // namespace server
