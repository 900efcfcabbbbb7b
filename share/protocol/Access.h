#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/stream/Chunk.h"

// Builders and readers of the access chunks: the refusal a server answers instead of a
// reply (DENY), a login for a token (LOGN, answered TOKN) and the token that makes a
// connection its user's (AUTH). Readers take the fields of a chunk whose tag the caller
// has matched and raise IOException "malformed payload" when a field runs past the end.
namespace share {

// DENY: string reason, Japanese text for the user (Shift_JIS like every string).
tarn::Chunk deny_reply(std::string_view reason);
std::string read_deny_reply(tarn::Chunk& reply);

// LOGN: string user (Shift_JIS, as every user name); string password (its UTF-8 bytes).
struct Login {
    std::string user;
    std::string password;
};
tarn::Chunk login_request(std::string_view user, std::string_view password);
Login read_login(tarn::Chunk& request);

// TOKN: u32 status; string token; u32 lifetime in seconds. The token is empty and the
// lifetime 0 unless the status is LoginStatus::Ok. A status the reader does not know is
// the caller's to judge.
enum class LoginStatus : std::uint32_t {
    Ok = 0,
    WrongNameOrPassword = 1,
    TooManyAttempts = 2,
};
struct LoginAnswer {
    LoginStatus status = LoginStatus::WrongNameOrPassword;
    std::string token;
    std::uint32_t lifetime = 0;
};
// Longest token a server hands out.
inline constexpr std::size_t kMaxTokenBytes = 64;
tarn::Chunk token_reply(const LoginAnswer& answer);
LoginAnswer read_token_reply(tarn::Chunk& reply);

// AUTH: string token.
tarn::Chunk auth_request(std::string_view token);
std::string read_auth(tarn::Chunk& request);

}  // namespace share
