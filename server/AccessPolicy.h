#pragma once

#include <netinet/in.h>

#include <string>

namespace server {

// Who a connection may be served as, from what the server knows of it and of itself. Pure
// rules, no state: the server core asks before every request.
//
// A server that serves TLS refuses plain connections from other machines (unless told to
// keep them). With accounts every connection must name its user (AUTH with a token) before anything
// else is served; the login requests themselves are served to everybody. Without accounts,
// protected mode (on unless turned off) serves only the machine the server runs on; a
// client from another address is refused with a reason it can show.
struct AccessFacts {
    bool loopback = true;  // the peer's address is in 127.0.0.0/8
    bool protected_mode = true;
    bool accounts = false;       // the server has accounts
    bool authenticated = false;  // an AUTH on the connection named a user
    bool tls_on = false;         // the server serves TLS
    bool tls = false;            // this connection is encrypted
    bool plain_everywhere = false;  // with TLS on, plain connections are still served from anywhere
};

enum class Access {
    Open,              // served: as it always was, or as the user the connection named
    NeedsLogin,        // accounts: only LOGN and AUTH are served until AUTH names a user
    RefusedProtected,  // protected mode: another machine, and no way for it to log in
    RefusedPlain,      // TLS is on: a plain connection from another machine
};

Access access_of(const AccessFacts& facts);

// The address is one of this machine's loopback addresses (127.0.0.0/8).
bool is_loopback(const sockaddr_in& address);
// Dotted form of the address, for the log.
std::string dotted(const sockaddr_in& address);

// The reason a refused client shows its user (Japanese, Shift_JIS as on the wire).
std::string refusal_reason(Access access);
// The reason of a DENY to an AUTH whose token is unknown, expired or revoked.
std::string token_refusal_reason();

}  // namespace server
