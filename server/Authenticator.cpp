/*
 * Checks logins against the account store and maps tokens back to names. A login passes the
 * per-name and per-address throttles first, then a password check limited by a semaphore, and the
 * store must keep the token's hash before the token is returned. AUTH only hashes the token and
 * asks the store.
 */
#include "server/Authenticator.h"

#include "foundation/stream/DebugLog.h"
#include "server/Credentials.h"

namespace server {

Authenticator::Authenticator(AccountStore& store, Options options)
    : store_(store),
      options_(options),
      token_lifetime_(options.token_lifetime.count()),
      by_name_(options.per_name),
      by_address_(options.per_address) {}

bool Authenticator::accounts_exist() {
    std::lock_guard lock(mutex_);
    const Clock::time_point now = Clock::now();
    // The first call always asks the store. Later calls reuse the cached answer until
    // `accounts_known_for` has passed since the last question.
    if (!accounts_asked_ || now - *accounts_asked_ >= options_.accounts_known_for) {
        accounts_ = store_.has_accounts();
        accounts_asked_ = now;
    }
    return accounts_;
}

bool Authenticator::password_matches(const std::optional<std::string>& stored, std::string_view password) {
    std::string against;
    if (stored) {
        against = *stored;
    } else {
        std::lock_guard lock(mutex_);
        // The hash is made once, under the lock, and reused for every name without an account.
        // Such a name therefore pays one full Argon2id check, like a wrong password.
        if (stand_in_.empty()) stand_in_ = credentials::hash_password(credentials::new_token()).value_or("");
        against = stand_in_;
    }
    // At most `kConcurrentChecks` checks hold the semaphore at a time, which bounds the memory
    // they use together.
    checks_.acquire();
    const bool matches = credentials::password_matches(against, password);
    checks_.release();
    // Requiring `stored` means a check against the hash made for unknown names never counts as a
    // match.
    return matches && stored.has_value();
}

share::LoginAnswer Authenticator::login(const share::Login& login, const std::string& address,
                                        Clock::time_point now) {
    share::LoginAnswer answer;
    // The name is cut to `kMaxNameBytes`, so overlong names share one counter and the key stays
    // bounded.
    const std::string name_key = "name:" + login.user.substr(0, kMaxNameBytes);
    const std::string address_key = "address:" + address;
    // A throttled login never reaches the store or the password check.
    if (!by_name_.allows(name_key, now) || !by_address_.allows(address_key, now)) {
        answer.status = share::LoginStatus::TooManyAttempts;
        tarn::dlog() << "login refused, too many attempts: " << address << "\n";
        return answer;
    }
    bool matches = false;
    // An empty or overlong name or password is not checked at all, but it is still counted as a
    // failure below.
    if (!login.user.empty() && login.user.size() <= kMaxNameBytes &&
        login.password.size() <= kMaxPasswordBytes)
        matches = password_matches(store_.password_hash(login.user), login.password);
    if (!matches) {
        by_name_.failed(name_key, now);
        by_address_.failed(address_key, now);
        tarn::dlog() << "login failed from " << address << "\n";
        return answer;
    }
    const std::string token = credentials::new_token();
    const auto lifetime = token_lifetime_.load();
    // If the store cannot keep the token, the answer keeps its default status and carries no
    // token. Neither throttle counts this attempt.
    if (!store_.add_token(credentials::token_hash(token), login.user, memo::now() + lifetime)) {
        tarn::dlog() << "login: the token could not be kept\n";
        return answer;
    }
    // Only the per-name counter is told of the success; failures counted for the address remain.
    by_name_.succeeded(name_key);
    answer.status = share::LoginStatus::Ok;
    answer.token = token;
    answer.lifetime = static_cast<std::uint32_t>(lifetime);
    return answer;
}

std::optional<std::string> Authenticator::user_of(std::string_view token) {
    // An empty or oversized token never reaches the hash or the store.
    if (token.empty() || token.size() > share::kMaxTokenBytes) return std::nullopt;
    return store_.token_user(credentials::token_hash(token), memo::now());
}

}  // namespace server
