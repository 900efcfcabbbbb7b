// libFuzzer target: an Internet shortcut (.url) from anywhere (a download, a second start's
// argument, the favorites folder) read for its URL. Never a crash; the URL is a piece of the
// file's own bytes, and a shortcut the browser writes for it reads back as the same URL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "browser/favorites/InternetShortcut.h"
#include "fuzz/MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz_support::MemoryFile file;
    file.assign(data, size);
    const std::string url = pelko::read_shortcut_url(file.path());
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (url == "about:blank") return 0;
    if (url.find('\n') != std::string::npos || input.find(url) == std::string_view::npos) std::abort();
    if (pelko::shortcut_url_of(pelko::shortcut_bytes(url)) != url) std::abort();
    return 0;
}
