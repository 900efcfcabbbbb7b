#pragma once

#include <memory>

#include "server/AccountStore.h"

namespace server {

class PgPool;

// The accounts of the database store (tables vantord.accounts and vantord.tokens, see
// PgSchema), shared by every server on the database: a login on one server is a token on
// all of them, and `vantord user remove` revokes it everywhere (its tokens go with the
// account). Each call is one statement or one transaction.
//
// Threads: any thread; the pool lends each call a connection of its own.
class PgAccountStore : public AccountStore {
public:
    explicit PgAccountStore(std::shared_ptr<PgPool> pool);
    ~PgAccountStore() override;

    bool has_accounts() override;
    std::vector<std::string> names() override;
    std::optional<std::string> password_hash(const std::string& name) override;
    Change add(const std::string& name, const std::string& password_hash) override;
    Change set_password(const std::string& name, const std::string& password_hash) override;
    Change remove(const std::string& name) override;
    bool add_token(const std::string& token_hash, const std::string& name, memo::Time expires) override;
    std::optional<std::string> token_user(const std::string& token_hash, memo::Time now) override;

private:
    std::shared_ptr<PgPool> pool_;
};

}  // namespace server
