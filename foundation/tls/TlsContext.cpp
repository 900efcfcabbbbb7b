#include "foundation/tls/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace tarn {

namespace {

SSL_CTX* new_context(const SSL_METHOD* method) {
    SSL_CTX* context = SSL_CTX_new(method);
    if (context == nullptr) return nullptr;
    SSL_CTX_set_min_proto_version(context, TLS1_3_VERSION);
    // The notifier writes whatever part of a batch the socket takes, and retries from a
    // buffer that may have moved. (Its idle connections give their buffers back, see
    // TlsChannel::expect_idle; a busy connection keeps them.)
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Every chunk carries its length, so a cut connection is seen without close_notify.
    SSL_CTX_set_options(context, SSL_OP_IGNORE_UNEXPECTED_EOF);
    // One receive takes whatever the socket holds (a record's header and body together);
    // what it read ahead counts as pending (TlsChannel::has_buffered).
    SSL_CTX_set_read_ahead(context, 1);
    // The shorter AES key first: requests and replies are small records, whose cost is
    // mostly per record; both are as strong as the network needs.
    SSL_CTX_set_ciphersuites(context,
                             "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256");
    return context;
}

// The handshake finishes whatever the chain says; TlsChannel reads the verdict after it.
int let_through(int, X509_STORE_CTX*) { return 1; }

}  // namespace

std::string tls_error_text() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return "no reason given";
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

std::unique_ptr<TlsContext> TlsContext::server(const std::string& certificate_file,
                                               const std::string& key_file, std::string& error) {
    SSL_CTX* context = new_context(TLS_server_method());
    if (context == nullptr) {
        error = tls_error_text();
        return nullptr;
    }
    std::unique_ptr<TlsContext> made(new TlsContext(context));
    // No session tickets: nothing is sent after the handshake but what the server writes.
    SSL_CTX_set_num_tickets(context, 0);
    if (SSL_CTX_use_certificate_chain_file(context, certificate_file.c_str()) != 1) {
        error = "the certificate " + certificate_file + " cannot be read: " + tls_error_text();
        return nullptr;
    }
    if (SSL_CTX_use_PrivateKey_file(context, key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
        error = "the key " + key_file + " cannot be read: " + tls_error_text();
        return nullptr;
    }
    if (SSL_CTX_check_private_key(context) != 1) {
        error = "the key " + key_file + " is not the certificate's: " + tls_error_text();
        return nullptr;
    }
    return made;
}

std::unique_ptr<TlsContext> TlsContext::client(std::string& error) {
    SSL_CTX* context = new_context(TLS_client_method());
    if (context == nullptr) {
        error = tls_error_text();
        return nullptr;
    }
    std::unique_ptr<TlsContext> made(new TlsContext(context));
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, let_through);
    return made;
}

TlsContext::~TlsContext() { SSL_CTX_free(context_); }

}  // namespace tarn
