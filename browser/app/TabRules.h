#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelko {

// Small rules of a tab, apart from the engine. Plain logic: any thread.

// The address one level up: the text before the last "/" that is not part of "//", searched
// from the second-to-last character when the address ends with "/", else from the last.
// None when the search reaches "//" or the start first ("scheme://host" stays).
std::optional<std::string> up_one_level(std::string_view address);

// A page may open a window when popups are not blocked, or when it asks at most 50 ms after
// the last left-button release on the tab (ticks in milliseconds that wrap around; no release
// yet means no recent click).
inline constexpr std::uint32_t kPopupClickWindowMs = 50;
bool popup_allowed(bool block_popups, std::optional<std::uint32_t> last_release_ms, std::uint32_t now_ms);

// The width a page is laid out at for its memos' recorded page width: a width of 0 or less,
// or one beyond what a window can be, is no lock (0).
inline constexpr std::int32_t kMaxPageWidth = 16384;
std::int32_t lock_width_for(std::int32_t recorded_width);

// What a navigation-locked tab does with a navigation the engine is about to make.
enum class NavigationKind {
    LinkOrForm,   // a link followed or a form sent, in the page or one of its frames
    Requested,    // typed or chosen by the user, or a script acting on a click
    Reload,       // the page again
    BackForward,  // a move in the tab's history
    Automatic,    // no user action: frames loading, redirects, timed refreshes
};
// True when the navigation should open in a new tab instead. A locked tab keeps its page:
// links, forms and requested addresses go to new tabs; reloads, history moves and what the
// page loads by itself stay, and so does everything while the tab has no page yet
// (`committed` false: the first page, and any redirect on the way to it).
bool opens_in_new_tab(bool locked, bool committed, NavigationKind kind);

// The automatic reload intervals of the menu, in seconds (0: off).
inline constexpr std::int32_t kReloadIntervals[] = {0, 15, 30, 60, 300};

// The travel-log menus of the back and forward buttons list at most this many entries.
inline constexpr std::size_t kTravelMenuEntries = 10;

}  // namespace pelko
