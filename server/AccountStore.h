#pragma once

#include <optional>
#include <string>
#include <vector>

#include "memo/Clock.h"

namespace server {

// The accounts of a server and the tokens their logins were given: a file beside user.xml
// (`FileAccountStore`) or tables of the database store (`PgAccountStore`). Names are
// Shift_JIS bytes as on the wire, compared byte for byte. Only the Argon2id string of a
// password and the hash of a token are kept (see `credentials`), never a secret itself.
// Another process (the `vantord user` command) may change the accounts while a server runs;
// the server sees the change at its next call.
//
// Threads: any thread. A store that cannot answer now throws `StoreUnavailable`.
class AccountStore {
public:
    // Tokens kept per name at most: a further login drops the oldest.
    static constexpr std::size_t kMaxTokensPerName = 32;

    enum class Change {
        Done,
        Exists,   // add: the name has an account already
        Unknown,  // passwd, remove: the name has no account
        Failed,   // could not be kept (a file that cannot be written)
    };

    virtual ~AccountStore() = default;

    // Some account exists: every connection must then name its user.
    virtual bool has_accounts() = 0;
    // Every name with an account, in byte order.
    virtual std::vector<std::string> names() = 0;
    // The Argon2id string of a name's password; nullopt for a name without an account.
    virtual std::optional<std::string> password_hash(const std::string& name) = 0;

    virtual Change add(const std::string& name, const std::string& password_hash) = 0;
    // Replaces the password; the name's tokens are revoked.
    virtual Change set_password(const std::string& name, const std::string& password_hash) = 0;
    // Removes the account and revokes its tokens.
    virtual Change remove(const std::string& name) = 0;

    // Keeps a token's hash for a name until `expires` (expired tokens are dropped). False
    // when the name has no account (removed meanwhile) or it could not be kept.
    virtual bool add_token(const std::string& token_hash, const std::string& name, memo::Time expires) = 0;
    // The name of a token's account, while the token has not expired at `now` and the
    // account exists; nullopt otherwise.
    virtual std::optional<std::string> token_user(const std::string& token_hash, memo::Time now) = 0;
};

}  // namespace server
