/*
 * Builds the access chunks from their fields and reads them back in the same order. Every text
 * field is a length-prefixed string written by write_string. Each reader takes its fields through
 * a PayloadReader, so a field cut short raises the reader's malformed-payload error instead of
 * reading past the payload.
 */
#include "share/protocol/Access.h"

#include "foundation/stream/StringValue.h"
#include "share/protocol/PayloadReader.h"
#include "share/protocol/Tags.h"

namespace share {

namespace {

tarn::Chunk text_chunk(std::uint32_t tag, std::string_view text) {
    tarn::Chunk chunk(tag);
    tarn::write_string(chunk.payload(), text);
    return chunk;
}

}  // namespace

tarn::Chunk deny_reply(std::string_view reason) { return text_chunk(tag::DENY, reason); }

std::string read_deny_reply(tarn::Chunk& reply) { return PayloadReader(reply).string(); }

tarn::Chunk login_request(std::string_view user, std::string_view password) {
    tarn::Chunk request(tag::LOGN);
    tarn::write_string(request.payload(), user);
    tarn::write_string(request.payload(), password);
    return request;
}

Login read_login(tarn::Chunk& request) {
    PayloadReader in(request);
    Login login;
    login.user = in.string();
    login.password = in.string();
    return login;
}

tarn::Chunk token_reply(const LoginAnswer& answer) {
    tarn::Chunk reply(tag::TOKN);
    tarn::MemoryStream& out = reply.payload();
    // The status goes out as its underlying u32; read_token_reply casts it back without checking,
    // so a value it does not know arrives as it is.
    out << static_cast<std::uint32_t>(answer.status);
    tarn::write_string(out, answer.token);
    out << answer.lifetime;
    return reply;
}

LoginAnswer read_token_reply(tarn::Chunk& reply) {
    PayloadReader in(reply);
    LoginAnswer answer;
    answer.status = static_cast<LoginStatus>(in.u32());
    answer.token = in.string();
    answer.lifetime = in.u32();
    return answer;
}

tarn::Chunk auth_request(std::string_view token) { return text_chunk(tag::AUTH, token); }

std::string read_auth(tarn::Chunk& request) { return PayloadReader(request).string(); }

}  // namespace share
