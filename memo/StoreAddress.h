#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace memo {

// The address a page's memo is kept under: an address ending in "index…" within its last 10
// characters is cut before "index", so a folder address and its index page share one memo.
// A view of the page address (lookups run at every paint and need no copy).
inline std::string_view store_key(std::string_view address) {
    constexpr std::size_t kIndexReach = 10;
    std::size_t at = address.find("index");
    if (at != std::string_view::npos && address.size() - at <= kIndexReach) return address.substr(0, at);
    return address;
}

inline std::string store_address(std::string_view address) { return std::string(store_key(address)); }

}  // namespace memo
