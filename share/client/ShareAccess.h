#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/net/SocketStream.h"
#include "share/client/ServerTrust.h"

namespace share {

// How a browser reaches its share server beyond host and port, shared by every
// ShareClient and the notice connection: TLS and the certificates it trusts, the login
// (user and password, which live in the desktop's secret store, never in the settings
// file), the token a login gave (memory only: a new start logs in again), the one
// connection kept open to a TLS server between exchanges, and the last trouble for the
// user to see.
//
// Threads: any thread (one mutex); a kept connection belongs to whoever took it.
class ShareAccess {
public:
    using Clock = std::chrono::steady_clock;
    // After a login the server refused, none is tried for this long (unless the login
    // changes): a wrong password must not lock the name out by repetition.
    static constexpr std::chrono::seconds kLoginPause{60};

    struct Login {
        std::string user;      // Shift_JIS, as every name on the wire
        std::string password;  // UTF-8; empty: no login
        bool operator==(const Login&) const = default;
    };

    enum class Trouble {
        None,
        UnknownCertificate,  // detail: the fingerprint to show; ask the user to pin it
        ChangedCertificate,  // detail: the new fingerprint; refused
        TlsFailed,           // detail: why
        Refused,             // detail: the server's DENY reason
        LoginFailed,         // wrong name or password
        TooManyAttempts,     // the server refuses logins for now
    };
    struct Report {
        Trouble trouble = Trouble::None;
        std::string detail;
        std::uint64_t serial = 0;  // counts reports: a new one is news
    };

    ShareAccess(bool tls, std::shared_ptr<ServerTrust> trust, Login login);

    bool tls() const { return tls_; }
    ServerTrust& trust() { return *trust_; }
    const Login& login() const { return login_; }

    std::optional<std::string> token() const;
    void set_token(std::string token);
    void forget_token();
    // A login may be tried now.
    bool may_log_in(Clock::time_point now = Clock::now()) const;
    void login_refused(Clock::time_point now = Clock::now());

    // The connection kept open (null when there is none); taken, it is the taker's.
    std::unique_ptr<tarn::SocketStream> take_kept();
    void keep(std::unique_ptr<tarn::SocketStream> stream);

    void report(Trouble trouble, std::string detail = {});
    Report last_report() const;
    // The trouble is over (an exchange went through).
    void clear();

private:
    const bool tls_;
    const std::shared_ptr<ServerTrust> trust_;
    const Login login_;

    mutable std::mutex mutex_;
    std::optional<std::string> token_;
    std::optional<Clock::time_point> refused_at_;
    std::unique_ptr<tarn::SocketStream> kept_;
    Report report_;
};

}  // namespace share
