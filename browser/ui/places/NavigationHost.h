#pragma once

#include <optional>
#include <string>

namespace pelko {

// The active tab's page, as adding a favorite and dragging the address icon take it.
struct ActivePage {
    std::string title_utf8;  // the page's own title, in full Unicode
    std::string address;     // Shift_JIS
};

// What the address bar, the favorites and history panels, the link bar and their menus ask
// of the application. Addresses are Shift_JIS. User-interface thread only.
class NavigationHost {
public:
    virtual ~NavigationHost() = default;

    virtual bool has_active_tab() const = 0;
    // Ends editing, then the active tab goes to the address; without a tab, OpenPath.
    virtual void navigate_active_tab(const std::string& address) = 0;
    // OpenPath: an address opens in a new tab, a file as its kind says.
    virtual void open_path(const std::string& text) = 0;
    // OpenInNewTab.
    virtual void open_in_new_tab(const std::string& address) = 0;
    // Gives the keyboard focus to the active tab's layer.
    virtual void focus_active_layer() = 0;
    // The active tab's page; nullopt without a tab.
    virtual std::optional<ActivePage> active_page() const = 0;
};

}  // namespace pelko
