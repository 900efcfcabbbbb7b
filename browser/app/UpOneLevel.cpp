/*
 * Finds the address one level up by walking back from the end to the last slash that is not part
 * of "//".
 */
#include "browser/app/UpOneLevel.h"

namespace pelko {

std::optional<std::string> up_one_level_address(const std::string& address) {
    if (address.empty()) return std::nullopt;
    std::size_t i = address.size() - 1;
    if (address[i] == '/') {
        if (i == 0) return std::nullopt;
        --i;
    }
    for (;; --i) {
        if (address[i] == '/') {
            if (i > 0 && address[i - 1] == '/') return std::nullopt;
            if (i == 0) return std::nullopt;
            return address.substr(0, i);
        }
        if (i == 0) return std::nullopt;
    }
}

}  // namespace pelko
