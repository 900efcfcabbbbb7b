/*
 * Small pure rules of a tab: going one level up an address, allowing popups close after a click,
 * bounding a locked layout width, and sending navigations of a locked tab to a new tab.
 */
#include "browser/app/TabRules.h"

namespace pelko {

std::optional<std::string> up_one_level(std::string_view address) {
    if (address.empty()) return std::nullopt;
    std::size_t pos = address.size() - 1;
    if (address.back() == '/') {
        if (pos == 0) return std::nullopt;
        --pos;
    }
    for (;; --pos) {
        if (address[pos] == '/') {
            if (pos > 0 && address[pos - 1] == '/') return std::nullopt;
            if (pos == 0) return std::nullopt;  // nothing would be left
            return std::string(address.substr(0, pos));
        }
        if (pos == 0) return std::nullopt;
    }
}

bool popup_allowed(bool block_popups, std::optional<std::uint32_t> last_release_ms, std::uint32_t now_ms) {
    if (!block_popups) return true;
    if (!last_release_ms) return false;
    // Unsigned difference: right across a wrap of the tick count.
    return static_cast<std::uint32_t>(now_ms - *last_release_ms) <= kPopupClickWindowMs;
}

std::int32_t lock_width_for(std::int32_t recorded_width) {
    // For example 800 stays 800; 0, -5 and 20000 all give 0, no lock.
    if (recorded_width <= 0 || recorded_width > kMaxPageWidth) return 0;
    return recorded_width;
}

bool opens_in_new_tab(bool locked, bool committed, NavigationKind kind) {
    // Before the first commit everything stays in the tab, redirects included.
    if (!locked || !committed) return false;
    return kind == NavigationKind::LinkOrForm || kind == NavigationKind::Requested;
}

}  // namespace pelko
