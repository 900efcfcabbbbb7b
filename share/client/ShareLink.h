#pragma once

#include <string>

#include "foundation/net/SocketStream.h"
#include "share/client/ShareAccess.h"

namespace tarn {
class TlsContext;
}

namespace share {

// The way onto a share server that every connection of the browser takes, the exchanges'
// and the notice connection's alike: TCP, then (when the access says TLS) the handshake and
// the verdict on the certificate before anything is sent, then AUTH with the access's token;
// and the login a refused request calls for.
class ShareLink {
public:
    // Connects `stream` (bound, its time-outs set) to host:port within `connect_timeout`
    // seconds and makes it what `access` (may be null: plain, no login) asks. A token the
    // server refuses is forgotten (the first request is then refused and logs in). False
    // when the connection cannot be used; the access says why when it is about TLS.
    static bool open(tarn::SocketStream& stream, const std::string& host, int port, ShareAccess* access,
                     double connect_timeout);

    // LOGN with the access's login, then AUTH with the token it gave, on `stream`. True when
    // the connection is the user's now; a login the server refuses is reported to the access
    // and pauses further logins. Stream errors raise IOException.
    static bool log_in(tarn::SocketStream& stream, ShareAccess& access);

    // The TLS context of every connection of the browser (the system's authorities); null
    // when OpenSSL cannot make one.
    static const tarn::TlsContext* tls_context();
};

}  // namespace share
