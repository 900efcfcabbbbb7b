/*
 * Decides whether a connection may make a request. It gathers the facts of a connection (loopback,
 * protected mode, accounts, login, TLS) and passes them to `access_of`. Login (LOGN) and token
 * (AUTH) requests are answered here, and a remembered token is checked again after `kRecheck`. The
 * first refusal made for protected mode prints one explanation and tells a listener, even one set
 * later.
 */
#include "server/AccessGate.h"

#include <cstdio>

#include "foundation/stream/DebugLog.h"
#include "server/StoreUnavailable.h"
#include "share/protocol/Access.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Tags.h"

namespace server {

AccessGate::AccessGate(std::unique_ptr<AccountStore> accounts) { use_accounts(std::move(accounts)); }

void AccessGate::use_accounts(std::unique_ptr<AccountStore> accounts) {
    // The old authenticator is replaced before the old accounts, so it is gone before the store it
    // was built on. The new one gets the store's object, which keeps its address through the move.
    authenticator_ = std::make_unique<Authenticator>(*accounts, Authenticator::Options{});
    accounts_ = std::move(accounts);
}

bool AccessGate::protected_mode() const {
    // An override, when set, wins over the atomic setting.
    return override_.value_or(setting_.load(std::memory_order_relaxed));
}

AccessFacts AccessGate::facts_of(const ConnectionState& connection) {
    AccessFacts facts;
    facts.loopback = connection.loopback;
    facts.protected_mode = protected_mode();
    facts.accounts = accounts_exist();
    facts.authenticated = connection.user.has_value();
    facts.tls_on = tls_on_;
    facts.tls = connection.tls;
    facts.plain_everywhere = plain_everywhere_;
    return facts;
}

bool AccessGate::admitted(const ConnectionState& connection) {
    try {
        return access_of(facts_of(connection)) == Access::Open;
    } catch (const StoreUnavailable&) {
        // If the account store cannot be reached while the facts are gathered, the connection is
        // not admitted.
        return false;  // the request that follows is answered ERRO
    }
}

Access AccessGate::access(ConnectionState& connection) {
    if (connection.user) {
        const auto now = std::chrono::steady_clock::now();
        // Example: once `kRecheck` has passed since the last check, the stored token is looked up
        // again. A token that now yields another user, or none, logs the connection out, so the
        // facts below see it as not authenticated.
        if (now - connection.user_checked >= kRecheck) {
            if (authenticator_->user_of(connection.token) == connection.user) {
                connection.user_checked = now;
            } else {
                tarn::dlog() << "the token of a connection was revoked\n";
                connection.user.reset();
                connection.token.clear();
            }
        }
    }
    return access_of(facts_of(connection));
}

std::optional<tarn::Chunk> AccessGate::screen(tarn::Chunk& request, ConnectionState& connection) {
    const Access access = this->access(connection);
    // These two refusals hold even for LOGN and AUTH, so a refused peer cannot even try to log in.
    if (access == Access::RefusedProtected || access == Access::RefusedPlain) return deny(access, connection);
    if (request.tag() == share::tag::LOGN)
        return share::token_reply(authenticator_->login(share::read_login(request), connection.peer));
    if (request.tag() == share::tag::AUTH) return on_auth(request, connection);
    // A null result tells the caller to handle the request itself.
    if (access == Access::Open) return std::nullopt;
    return deny(access, connection);
}

tarn::Chunk AccessGate::on_auth(tarn::Chunk& request, ConnectionState& connection) {
    const std::string token = share::read_auth(request);
    connection.user = authenticator_->user_of(token);
    // A refused token clears both the user (by the assignment above) and the stored token, so no
    // earlier login survives a failed AUTH.
    if (!connection.user) {
        connection.token.clear();
        return share::deny_reply(token_refusal_reason());
    }
    connection.token = token;
    connection.user_checked = std::chrono::steady_clock::now();
    return share::ack_reply();
}

tarn::Chunk AccessGate::deny(Access access, const ConnectionState& connection) {
    if (access == Access::RefusedProtected) {
        // The listener is called under the lock, so that it is never called once it was
        // taken back.
        std::lock_guard lock(refusal_mutex_);
        // The flag makes the explanation print once per gate, however many connections are
        // refused.
        if (!refused_for_protection_) {
            refused_for_protection_ = true;
            std::fprintf(stderr,
                         "vantord: protected mode refused a connection from %s: without accounts only this "
                         "machine is served. Add an account with 'vantord user add NAME' (browsers then log "
                         "in), or serve every address as before: start with --protected-mode off or put "
                         "<protected_mode value=\"off\"/> into vantord.xml\n",
                         connection.peer.c_str());
            if (refusal_listener_) refusal_listener_();
        }
    }
    tarn::dlog() << "refused " << connection.peer << "\n";
    return share::deny_reply(refusal_reason(access));
}

void AccessGate::set_refusal_listener(std::function<void()> listener) {
    std::lock_guard lock(refusal_mutex_);
    refusal_listener_ = std::move(listener);
    // A listener set after the first protected refusal is called right away, so it never misses
    // that refusal.
    if (refused_for_protection_ && refusal_listener_) refusal_listener_();
}

}  // namespace server
