// libFuzzer target: any bytes handed to the package reader end in a result or an
// IOException, never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/MemoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarn::MemoryStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        auto packages = memo::read_memo_file(in);
        tarn::MemoryStream out;
        for (const auto& package : packages) package->write(out);
    } catch (const tarn::IOException&) {
    }
    return 0;
}
