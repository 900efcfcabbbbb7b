#pragma once

#include <memory>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;

namespace tarn {

// The settings every TLS connection of one side shares (OpenSSL's SSL_CTX, owned): TLS 1.3
// only. A server's holds its certificate chain and key; a client's trusts the system's
// store of certificate authorities (Debian's ca-certificates) and lets the handshake
// finish whatever the verification says, so that the caller can judge the result itself
// (see TlsChannel: a certificate it pinned may be no authority's). Any thread may use it.
class TlsContext {
public:
    // A server's, from PEM files; null with the reason in `error` when they cannot be
    // read or do not belong together.
    static std::unique_ptr<TlsContext> server(const std::string& certificate_file,
                                              const std::string& key_file, std::string& error);
    // A client's; null with the reason when OpenSSL cannot make one.
    static std::unique_ptr<TlsContext> client(std::string& error);

    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    SSL_CTX* get() const { return context_; }

private:
    explicit TlsContext(SSL_CTX* context) : context_(context) {}
    SSL_CTX* context_;
};

// The reason OpenSSL gives for its last failure on this thread (its queue is emptied).
std::string tls_error_text();

}  // namespace tarn
