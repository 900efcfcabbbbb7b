// libFuzzer target: any bytes a client sends to Vantord are read as requests and answered
// (or end the connection with IOException), never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "server/ServerCore.h"
#include "support/TempDir.h"

namespace {

// One server for the whole run; its data folder goes at exit, after it.
struct Server {
    testing_support::TempDir folder;
    server::ServerCore core{folder.path()};
    Server() { std::filesystem::create_directories(core.settings().cache_path); }
};

server::ServerCore& core() {
    static Server server;
    return server.core;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarn::MemoryStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.set_length_limit(1 << 20);
    try {
        tarn::Chunk request;
        while (tarn::read_chunk(in, request)) {
            auto reply = core().handle(request);
            if (reply) {
                tarn::MemoryStream out;
                tarn::write_chunk(out, *reply);
            }
        }
    } catch (const tarn::IOException&) {
    }
    return 0;
}
