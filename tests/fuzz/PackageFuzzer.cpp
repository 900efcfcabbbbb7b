// libFuzzer target: any bytes handed to the package reader end in a result or an
// IOException, never a crash, a hang or a huge allocation; so do the objects' anchors, and
// an anchor read is written back as the same anchor.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/MemoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarn::MemoryStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        auto packages = memo::read_memo_file(in);
        tarn::MemoryStream out;
        for (const auto& package : packages) {
            package->write(out);
            for (std::size_t i = 0; i < package->object_count(); ++i) {
                const std::optional<memo::Anchor> anchor = package->object_at(i)->anchor();
                if (anchor && memo::Anchor::read(anchor->write()) != anchor) __builtin_trap();
            }
        }
    } catch (const tarn::IOException&) {
    }
    return 0;
}
