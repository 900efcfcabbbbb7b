/*
 * Wraps libsodium for the server's secrets: each entry point first makes sure the library is
 * started, passwords become Argon2id strings, and tokens are random bytes or BLAKE2b digests
 * written as lowercase hexadecimal.
 */
#include "server/Credentials.h"

#include <sodium.h>

#include <stdexcept>

namespace server::credentials {

namespace {

// Once per process; libsodium makes it safe to call again.
void ready() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

// sodium_bin2hex writes a terminating NUL, so the buffer gets one byte beyond the two digits per
// byte, and that NUL is dropped before returning.
std::string hex(const unsigned char* bytes, std::size_t count) {
    std::string text(count * 2 + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, count);
    text.pop_back();
    return text;
}

}  // namespace

std::optional<std::string> hash_password(std::string_view password) {
    ready();
    char stored[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(stored, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(stored);
}

bool password_matches(const std::string& stored, std::string_view password) {
    ready();
    // Only the Argon2id form is ever written; anything else in the file matches nothing.
    if (stored.size() >= crypto_pwhash_STRBYTES || stored.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) != 0)
        return false;
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

std::string new_token() {
    ready();
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    std::string token = hex(bytes, sizeof bytes);
    // The raw bytes are wiped from the stack once their hex form exists; only the returned string
    // carries the token.
    sodium_memzero(bytes, sizeof bytes);
    return token;
}

std::string token_hash(std::string_view token) {
    ready();
    unsigned char digest[32];
    // Unkeyed, so the same token always gives the same digest, which lets the stored form be found
    // by lookup.
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                       token.size(), nullptr, 0);
    return hex(digest, sizeof digest);
}

}  // namespace server::credentials
