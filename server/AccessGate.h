#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "foundation/stream/Chunk.h"
#include "server/AccessPolicy.h"
#include "server/AccountStore.h"
#include "server/Authenticator.h"
#include "server/ConnectionState.h"

namespace server {

// The door of the server: before a request is dispatched it decides whether the
// connection is served (AccessPolicy), answers the login requests itself (LOGN with TOKN,
// AUTH with ACKM or DENY) and refuses the rest of a connection that may not be served with
// DENY. A user named by AUTH is checked again at least every `kRecheck`, so a revoked
// token (`vantord user remove`, a new password) ends a kept connection's service too.
//
// Threads: any thread; the accounts are set before serving.
class AccessGate {
public:
    static constexpr std::chrono::seconds kRecheck{5};

    explicit AccessGate(std::unique_ptr<AccountStore> accounts);

    // The accounts from now on (a database's); call before serving.
    void use_accounts(std::unique_ptr<AccountStore> accounts);
    AccountStore& accounts() { return *accounts_; }
    bool accounts_exist() { return authenticator_->accounts_exist(); }

    void set_protected_mode_override(std::optional<bool> for_this_run) { override_ = for_this_run; }
    void set_protected_setting(bool on) { setting_ = on; }
    bool protected_mode() const;
    // The server serves TLS; `plain_everywhere` keeps plain connections from other machines.
    void set_tls(bool on, bool plain_everywhere) {
        tls_on_ = on;
        plain_everywhere_ = plain_everywhere;
    }
    void set_token_lifetime(std::chrono::seconds lifetime) { authenticator_->set_token_lifetime(lifetime); }

    // The access of the connection now. Checks its user again when due.
    Access access(ConnectionState& connection);
    // The connection is served now, its user not checked again (before a request is read).
    bool admitted(const ConnectionState& connection);

    // LOGN and AUTH: their answer; any other request: its DENY when the connection may not
    // be served, nullopt when it may. The first refusal by protected mode is told once, on
    // standard error and to the listener.
    std::optional<tarn::Chunk> screen(tarn::Chunk& request, ConnectionState& connection);

    // See ServerCore::set_refusal_listener.
    void set_refusal_listener(std::function<void()> listener);

private:
    AccessFacts facts_of(const ConnectionState& connection);
    tarn::Chunk deny(Access access, const ConnectionState& connection);
    tarn::Chunk on_auth(tarn::Chunk& request, ConnectionState& connection);

    std::unique_ptr<AccountStore> accounts_;
    std::unique_ptr<Authenticator> authenticator_;
    std::optional<bool> override_;
    std::atomic<bool> setting_{true};
    std::atomic<bool> tls_on_{false};
    std::atomic<bool> plain_everywhere_{false};

    std::mutex refusal_mutex_;
    bool refused_for_protection_ = false;     // guarded by refusal_mutex_
    std::function<void()> refusal_listener_;  // guarded by refusal_mutex_
};

}  // namespace server
