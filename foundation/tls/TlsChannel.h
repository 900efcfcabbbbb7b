#pragma once

#include <memory>
#include <string>

#include "foundation/net/SecureChannel.h"

typedef struct ssl_st SSL;

namespace tarn {

class TlsContext;

// One TLS connection over a connected socket (OpenSSL's SSL, owned; the socket is not):
// made by a finished handshake, then read and written as a SecureChannel. The handshake
// blocks as the socket does, so the caller sets the socket's time-outs first.
class TlsChannel : public SecureChannel {
public:
    // The server's side of a handshake on `fd`; null with the reason in `error`.
    static std::unique_ptr<TlsChannel> accept(const TlsContext& context, int fd, std::string& error);
    // The client's side, to `host` (a name or a dotted address, checked against the
    // certificate and sent as the server name); null with the reason in `error`. A
    // certificate that no authority vouches for still gives a channel: see `trusted`.
    static std::unique_ptr<TlsChannel> connect(const TlsContext& context, int fd, const std::string& host,
                                               std::string& error);

    ~TlsChannel() override;
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    Result read(char* buffer, std::size_t capacity) override;
    Result write(const char* bytes, std::size_t count) override;
    bool has_buffered() const override;
    void close_notify() override;

    // Gives the buffers back whenever they hold nothing (costs an allocation per record).
    void expect_idle() override;

    // The client's verdict: an authority of the system's store vouches for the peer's
    // certificate, and it names the host connected to.
    bool trusted() const;
    // Why the peer's certificate is not trusted, for the log; empty when it is.
    std::string distrust_reason() const;
    // SHA-256 of the peer's certificate, as "AB:CD:…" (32 pairs); empty without one.
    std::string fingerprint() const;

private:
    explicit TlsChannel(SSL* ssl) : ssl_(ssl) {}
    Result outcome(int returned);

    SSL* ssl_;
};

}  // namespace tarn
