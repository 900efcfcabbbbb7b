/*
 * Carries out tab functions for one tab, reaching the tab directly for navigation and the
 * surrounding window only through the callbacks of Strip, each checked before use. Navigations end
 * address editing first; functions owned elsewhere become application actions.
 */
#include "browser/ui/commands/TabFunctionRunner.h"

#include <algorithm>

#include "browser/app/UpOneLevel.h"
#include "browser/ui/BrowserTab.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

TabFunctionRunner::TabFunctionRunner(BrowserTab& tab, Strip strip) : tab_(tab), strip_(std::move(strip)) {}

void TabFunctionRunner::close_tab() {
    if (strip_.close) strip_.close(tab_);
}

void TabFunctionRunner::go_back() {
    if (strip_.end_editing) strip_.end_editing();
    tab_.go_back();
}

void TabFunctionRunner::go_forward() {
    if (strip_.end_editing) strip_.end_editing();
    tab_.view().go_forward();
}

void TabFunctionRunner::go_up_one_level() {
    // An address with no level above leaves everything as it is, editing included.
    if (const std::optional<std::string> up = up_one_level_address(tab_.view().location())) {
        if (strip_.end_editing) strip_.end_editing();
        tab_.navigate(*up);
    }
}

void TabFunctionRunner::refresh() {
    // As the refresh command: with Shift held, past the caches.
    GdkDisplay* display = gdk_display_get_default();
    // Shift is read from the keyboard now, because the function is run without an event of its
    // own.
    const bool shift =
        display != nullptr &&
        (gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(display)) & GDK_SHIFT_MASK) != 0;
    if (!shift) tarn::dlog() << "Refresh\n";
    tab_.view().reload(shift);
}

void TabFunctionRunner::go_home() {
    if (strip_.end_editing) strip_.end_editing();
    tab_.navigate(strip_.home_page);
}

void TabFunctionRunner::close_tabs_right() { close_around(false, true); }
void TabFunctionRunner::close_tabs_left() { close_around(true, false); }
void TabFunctionRunner::close_other_tabs() { close_around(true, true); }

void TabFunctionRunner::close_around(bool before, bool after) {
    if (!strip_.tabs || !strip_.close) return;
    // The list is copied before any closing, so closing tabs cannot disturb the walk. With A B C D
    // and this tab B, right closes C and D, left closes A, and others closes A, C and D.
    const std::vector<BrowserTab*> tabs = strip_.tabs();
    const auto self = std::find(tabs.begin(), tabs.end(), &tab_);
    // A tab no longer in the strip closes nothing.
    if (self == tabs.end()) return;
    std::vector<BrowserTab*> doomed;
    if (before) doomed.insert(doomed.end(), tabs.begin(), self);
    if (after) doomed.insert(doomed.end(), self + 1, tabs.end());
    for (BrowserTab* tab : doomed) strip_.close(*tab);
}

void TabFunctionRunner::by_action(TabFunction function) {
    const std::string_view action = tab_function_action(function);
    if (!strip_.activate_action || !strip_.activate_action(action))
        tarn::dlog() << "Not available yet: " << std::string(action) << "\n";
}

}  // namespace pelko
