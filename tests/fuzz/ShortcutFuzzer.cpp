// libFuzzer target: an Internet shortcut (.url) from anywhere (a download, a second start's
// argument) read for its URL: never a crash, never more than the longest URL we take.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "browser/app/OpenPath.h"
#include "fuzz/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile file;
    file.assign(data, size);
    std::string url = pelko::read_shortcut_url(file.path());
    if (url.size() > pelko::kMaxShortcutUrl) std::abort();
    return 0;
}
