/*
 * Opens share connections and logs in over them. open connects with a time-out, then, with an
 * access that says TLS, runs the handshake and judges the certificate in secure, then sends AUTH
 * with the token, if there is one. log_in sends LOGN and then AUTH with the token it received, and
 * stores that token only after the server acknowledges it. Every trouble a user should see is
 * reported into the access. The TLS context is made once per process and shared.
 */
#include "share/client/ShareLink.h"

#include "foundation/stream/DebugLog.h"
#include "foundation/stream/IOException.h"
#include "foundation/tls/TlsChannel.h"
#include "foundation/tls/TlsContext.h"
#include "share/protocol/Access.h"
#include "share/protocol/Exchange.h"
#include "share/protocol/Tags.h"

namespace share {

namespace {

// The handshake and the verdict on the certificate; false (reported) when it cannot be used.
bool secure(tarn::SocketStream& stream, const std::string& host, int port, ShareAccess& access) {
    const tarn::TlsContext* context = ShareLink::tls_context();
    // Stays the message when there is no context; TlsChannel::connect gets the chance to replace
    // it otherwise.
    std::string error = "OpenSSL cannot make a client";
    std::unique_ptr<tarn::TlsChannel> channel =
        context != nullptr ? tarn::TlsChannel::connect(*context, stream.native_handle(), host, error)
                           : nullptr;
    if (!channel) {
        access.report(ShareAccess::Trouble::TlsFailed, error);
        return false;
    }
    const std::string fingerprint = channel->fingerprint();
    // The channel's own verdict on the certificate's authority is passed as vouched.
    switch (access.trust().judge(host, port, channel->trusted(), fingerprint)) {
        case ServerTrust::Verdict::Unknown:
            // The fingerprint goes into the report so that the user can decide to pin it; the
            // stream is left unsecured and the open fails.
            tarn::dlog() << "the server's certificate is not trusted (" << channel->distrust_reason()
                         << ")\n";
            access.report(ShareAccess::Trouble::UnknownCertificate, fingerprint);
            return false;
        case ServerTrust::Verdict::Changed:
            access.report(ShareAccess::Trouble::ChangedCertificate, fingerprint);
            return false;
        case ServerTrust::Verdict::Vouched:
        case ServerTrust::Verdict::Pinned:
            break;
    }
    // Only Vouched and Pinned reach here; from now on the stream carries the channel.
    stream.secure(std::move(channel));
    return true;
}

}  // namespace

const tarn::TlsContext* ShareLink::tls_context() {
    // A function-local static, built once, thread-safe since C++11; a failure is logged once, and
    // every later call returns null.
    static const std::unique_ptr<tarn::TlsContext> context = [] {
        std::string error;
        auto made = tarn::TlsContext::client(error);
        if (!made) tarn::dlog() << "no TLS: " << error << "\n";
        return made;
    }();
    return context.get();
}

bool ShareLink::open(tarn::SocketStream& stream, const std::string& host, int port, ShareAccess* access,
                     double connect_timeout) {
    if (!stream.connect_timed(host, port, connect_timeout)) return false;
    // Without an access, a plain TCP connection is all that is made.
    if (access == nullptr) return true;
    if (access->tls() && !secure(stream, host, port, *access)) return false;
    std::optional<std::string> token = access->token();
    // Without a token nothing is sent; a later DENY lets ask log in.
    if (!token) return true;
    try {
        send_request(stream, auth_request(*token));
        tarn::Chunk reply;
        if (!receive_reply(stream, kShortReplyWait, reply)) return false;
        // Any reply other than ACKM drops the token, but the connection is still used; a DENY on
        // it later leads to a login.
        if (reply.tag() != tag::ACKM) access->forget_token();
    } catch (const tarn::IOException&) {
        return false;
    }
    return true;
}

bool ShareLink::log_in(tarn::SocketStream& stream, ShareAccess& access) {
    const ShareAccess::Login& login = access.login();
    send_request(stream, login_request(login.user, login.password));
    tarn::Chunk reply;
    // A server checks few passwords at once: a login may wait its turn.
    if (!receive_reply(stream, kLongReplyWait, reply)) return false;
    // Also starts the pause, so may_log_in stays false for kLoginPause.
    if (reply.tag() == tag::DENY) {
        // Refused whoever logs in (protected mode, plain text where TLS is wanted).
        access.login_refused();
        access.report(ShareAccess::Trouble::Refused, read_deny_reply(reply));
        return false;
    }
    // An unexpected reply fails without a report and without a pause.
    if (reply.tag() != tag::TOKN) return false;
    LoginAnswer answer = read_token_reply(reply);
    if (answer.status != LoginStatus::Ok) {
        access.login_refused();
        // TooManyAttempts gets its own trouble; any other status counts as a wrong name or
        // password.
        access.report(answer.status == LoginStatus::TooManyAttempts ? ShareAccess::Trouble::TooManyAttempts
                                                                    : ShareAccess::Trouble::LoginFailed);
        return false;
    }
    send_request(stream, auth_request(answer.token));
    // The new token is kept only once the server has accepted it with ACKM.
    if (!receive_reply(stream, kShortReplyWait, reply) || reply.tag() != tag::ACKM) return false;
    access.set_token(answer.token);
    return true;
}

}  // namespace share
