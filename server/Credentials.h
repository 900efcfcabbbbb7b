#pragma once

#include <optional>
#include <string>
#include <string_view>

// Passwords and tokens as the server keeps them: never the secret itself. Passwords are
// hashed with Argon2id (libsodium's crypto_pwhash_str at its "interactive" cost: 64 MiB and
// two passes, a random salt, all in the one string it answers). Tokens are 32 random bytes
// written as 64 hexadecimal digits; only their BLAKE2b hash is stored, which is enough for
// a value that cannot be guessed and needs no slow hash. Any thread.
namespace server::credentials {

// The Argon2id string of a password; nullopt when the memory for it cannot be had.
std::optional<std::string> hash_password(std::string_view password);
// The password is the one the string was made from. Constant time in the password's
// content; false for a string that is no Argon2id hash.
bool password_matches(const std::string& stored, std::string_view password);

// A new token: 64 lowercase hexadecimal digits from the system's random source.
std::string new_token();
// The stored form of a token: 64 lowercase hexadecimal digits.
std::string token_hash(std::string_view token);

}  // namespace server::credentials
