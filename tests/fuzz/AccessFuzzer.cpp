// libFuzzer target: the access chunks. Any bytes are read as the chunks of a connection to
// a server that has an account: LOGN, TOKN and DENY by their readers (a login's password
// check is the slow hash, not reading), AUTH and everything after it through the server's
// access gate, so that a connection only ever becomes the user of a token the server gave.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "server/Credentials.h"
#include "server/ServerCore.h"
#include "share/protocol/Access.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

namespace {

// The token the server gave alice: a token seed input names it.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// One server for the whole run, with alice's account and her token; its data folder goes
// at exit, after it.
struct Server {
    testing_support::TempDir folder;
    server::ServerCore core{folder.path()};
    Server() {
        core.accounts().add("alice", "$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$aGFzaA");
        core.accounts().add_token(server::credentials::token_hash(kToken), "alice", memo::now() + 3600);
    }
};

server::ServerCore& core() {
    static Server server;
    return server.core;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace tag = share::tag;
    tarn::MemoryStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.set_length_limit(1 << 20);
    server::ConnectionState connection;
    connection.loopback = false;
    connection.peer = "192.0.2.1";
    try {
        tarn::Chunk chunk;
        while (tarn::read_chunk(in, chunk)) {
            if (chunk.tag() == tag::LOGN) {
                share::read_login(chunk);
            } else if (chunk.tag() == tag::TOKN) {
                share::read_token_reply(chunk);
            } else if (chunk.tag() == tag::DENY) {
                share::read_deny_reply(chunk);
            } else if (chunk.tag() == tag::QUSR || chunk.tag() == tag::AUTH || chunk.tag() == tag::QMSG) {
                std::optional<tarn::Chunk> reply = core().handle(chunk, connection);
                // A connection is a user's only by the token that user was given.
                if (connection.user && (*connection.user != "alice" || connection.token != kToken))
                    std::abort();
                if (reply) tarn::chunk_bytes(*reply);
            }
        }
    } catch (const tarn::IOException&) {
    }
    return 0;
}
