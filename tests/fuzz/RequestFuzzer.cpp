// libFuzzer target: any bytes a client sends to Vantord are read as requests and answered
// (or end the connection with IOException), never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "server/ServerCore.h"

namespace {

server::ServerCore& core() {
    static server::ServerCore* instance = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "vantord-fuzz-XXXXXX").string();
        if (mkdtemp(folder.data()) == nullptr) std::abort();
        auto* created = new server::ServerCore(folder);
        std::filesystem::create_directories(created->settings().cache_path);
        return created;
    }();
    return *instance;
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
