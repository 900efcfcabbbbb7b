/*
 * Holds the state that every client of one server shares, each part read and written under one
 * mutex. A login's token is set after the server accepts it, and setting it ends any login pause;
 * login_refused starts the pause, and may_log_in checks it. Reports carry a serial that grows only
 * when the trouble or its detail changes.
 */
#include "share/client/ShareAccess.h"

namespace share {

ShareAccess::ShareAccess(bool tls, std::shared_ptr<ServerTrust> trust, Login login)
    : tls_(tls),
      trust_(trust ? std::move(trust) : std::make_shared<ServerTrust>("")),
      login_(std::move(login)) {}

std::optional<std::string> ShareAccess::token() const {
    std::lock_guard lock(mutex_);
    return token_;
}

void ShareAccess::set_token(std::string token) {
    std::lock_guard lock(mutex_);
    token_ = std::move(token);
    // A login that went through ends any pause from an earlier refusal.
    refused_at_.reset();
}

void ShareAccess::forget_token() {
    std::lock_guard lock(mutex_);
    token_.reset();
}

bool ShareAccess::may_log_in(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    if (login_.user.empty() || login_.password.empty()) return false;
    // For example, a refusal at t gives false at t+59 s and true at t+60 s.
    return !refused_at_ || now - *refused_at_ >= kLoginPause;
}

void ShareAccess::login_refused(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    refused_at_ = now;
}

std::unique_ptr<tarn::SocketStream> ShareAccess::take_kept() {
    std::lock_guard lock(mutex_);
    return std::move(kept_);
}

void ShareAccess::keep(std::unique_ptr<tarn::SocketStream> stream) {
    // Declared before the lock, so the replaced stream is destroyed after the mutex is released.
    std::unique_ptr<tarn::SocketStream> old;
    std::lock_guard lock(mutex_);
    old = std::move(kept_);
    kept_ = std::move(stream);
}

void ShareAccess::report(Trouble trouble, std::string detail) {
    std::lock_guard lock(mutex_);
    // A repeated trouble leaves the serial alone, so it is not shown as news again.
    if (report_.trouble == trouble && report_.detail == detail) return;
    report_.trouble = trouble;
    report_.detail = std::move(detail);
    ++report_.serial;
}

ShareAccess::Report ShareAccess::last_report() const {
    std::lock_guard lock(mutex_);
    return report_;
}

// With an empty detail, a None following a None does not raise the serial.
void ShareAccess::clear() { report(Trouble::None); }

}  // namespace share
