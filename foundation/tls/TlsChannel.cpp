/*
 * Wraps one OpenSSL connection over a socket the caller keeps. accept or connect builds the SSL
 * object from a shared TlsContext, binds it to the descriptor and runs the handshake; only a
 * finished handshake yields a channel. read and write then map each OpenSSL return through outcome
 * into SecureChannel statuses. After the handshake, the client's verification result and the
 * peer's fingerprint are read from the same SSL object.
 */
#include "foundation/tls/TlsChannel.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <climits>

#include "foundation/tls/CertificateFile.h"
#include "foundation/tls/TlsContext.h"

namespace tarn {

namespace {

// Runs a handshake step until it is done or fails (a signal interrupts the socket's wait).
bool handshake(SSL* ssl, int (*step)(SSL*), std::string& error) {
    for (;;) {
        // SSL_get_error and tls_error_text read the thread's error queue, so an old entry left
        // there would be taken for this step's failure.
        ERR_clear_error();
        int done = step(ssl);
        if (done == 1) return true;
        int code = SSL_get_error(ssl, done);
        if (code == SSL_ERROR_SYSCALL && errno == EINTR) continue;
        error = code == SSL_ERROR_SYSCALL ? "the connection ended during the handshake" : tls_error_text();
        return false;
    }
}

}  // namespace

std::unique_ptr<TlsChannel> TlsChannel::accept(const TlsContext& context, int fd, std::string& error) {
    SSL* ssl = SSL_new(context.get());
    if (ssl == nullptr) {
        error = tls_error_text();
        return nullptr;
    }
    // The channel owns ssl from here, so each early return below frees it through the destructor.
    std::unique_ptr<TlsChannel> channel(new TlsChannel(ssl));
    if (SSL_set_fd(ssl, fd) != 1 || !handshake(ssl, SSL_accept, error)) return nullptr;
    return channel;
}

std::unique_ptr<TlsChannel> TlsChannel::connect(const TlsContext& context, int fd, const std::string& host,
                                                std::string& error) {
    SSL* ssl = SSL_new(context.get());
    if (ssl == nullptr) {
        error = tls_error_text();
        return nullptr;
    }
    std::unique_ptr<TlsChannel> channel(new TlsChannel(ssl));
    in_addr numeric{};
    // A dotted IPv4 address is checked against the certificate's IP addresses and is not sent as a
    // server name, since SNI carries host names only. Any other text is both the server name and
    // the name verified.
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        SSL_set1_host(ssl, host.c_str());
    }
    if (SSL_set_fd(ssl, fd) != 1 || !handshake(ssl, SSL_connect, error)) return nullptr;
    return channel;
}

TlsChannel::~TlsChannel() { SSL_free(ssl_); }

SecureChannel::Result TlsChannel::outcome(int returned) {
    if (returned > 0) return {Status::Done, static_cast<std::size_t>(returned)};
    switch (SSL_get_error(ssl_, returned)) {
        case SSL_ERROR_ZERO_RETURN:
            return {Status::Closed, 0};
        case SSL_ERROR_WANT_READ:
        case SSL_ERROR_WANT_WRITE:
            // A blocking socket answers this only when its time-out passed.
            return {Status::WouldBlock, 0};
        case SSL_ERROR_SYSCALL:
            // read and write zero errno before the call, so a syscall error with errno still 0 is
            // taken as the peer ending the connection.
            return {errno == 0 ? Status::Closed : Status::Failed, 0};
        default:
            return {Status::Failed, 0};
    }
}

SecureChannel::Result TlsChannel::read(char* buffer, std::size_t capacity) {
    for (;;) {
        ERR_clear_error();
        errno = 0;
        // SSL_read takes an int, so a larger capacity is capped at INT_MAX and Done reports the
        // smaller count.
        int n = SSL_read(ssl_, buffer, static_cast<int>(capacity > INT_MAX ? INT_MAX : capacity));
        Result result = outcome(n);
        if (result.status == Status::Failed && errno == EINTR) continue;
        return result;
    }
}

SecureChannel::Result TlsChannel::write(const char* bytes, std::size_t count) {
    for (;;) {
        ERR_clear_error();
        errno = 0;
        int n = SSL_write(ssl_, bytes, static_cast<int>(count > INT_MAX ? INT_MAX : count));
        Result result = outcome(n);
        if (result.status == Status::Failed && errno == EINTR) continue;
        return result;
    }
}

// Records read ahead but not yet taken apart count too: the socket no longer holds them.
bool TlsChannel::has_buffered() const { return SSL_has_pending(ssl_) == 1; }

void TlsChannel::close_notify() {
    ERR_clear_error();
    SSL_shutdown(ssl_);
    // A failed shutdown leaves nothing queued for a later tls_error_text to report.
    ERR_clear_error();
}

void TlsChannel::expect_idle() { SSL_set_mode(ssl_, SSL_MODE_RELEASE_BUFFERS); }

bool TlsChannel::trusted() const { return SSL_get_verify_result(ssl_) == X509_V_OK; }

std::string TlsChannel::distrust_reason() const {
    long result = SSL_get_verify_result(ssl_);
    return result == X509_V_OK ? std::string() : X509_verify_cert_error_string(result);
}

std::string TlsChannel::fingerprint() const {
    // get1 takes a reference of its own, which X509_free gives back after the fingerprint is made.
    X509* peer = SSL_get1_peer_certificate(ssl_);
    if (peer == nullptr) return {};
    std::string text = fingerprint_of(peer);
    X509_free(peer);
    return text;
}

}  // namespace tarn
