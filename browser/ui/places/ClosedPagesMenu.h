#pragma once

#include <gtkmm.h>

#include "browser/history/ClosedPages.h"

namespace pelko {

// Actions of the closed pages (application actions: "app." + these names).
inline constexpr const char kLastClosedPageAction[] = "last-closed-page";  // "最後に閉じたページ"
inline constexpr const char kClosedPageAction[] = "closed-page";           // int32 index, newest first

// Fills the "最近閉じたページ" menu: "最後に閉じたページ", a separator, then one item per
// closed page (its title, or its address when it has none) that runs "app.closed-page" with
// its index. User-interface thread only.
void fill_closed_pages_menu(Gtk::Menu& menu, const ClosedPages& pages);

}  // namespace pelko
