#pragma once

#include <gdkmm/pixbuf.h>

#include <functional>
#include <string>

namespace pelko {

// Page icons for addresses (the address box's list, the history panel). User-interface
// thread only.
class PageIconSource {
public:
    using Answer = std::function<void(const Glib::RefPtr<Gdk::Pixbuf>&)>;

    virtual ~PageIconSource() = default;
    // Asks for the icon of a page (address UTF-8). `answer` runs later on the main loop
    // with a 16 x 16 icon, or not at all when there is none or the source went away.
    virtual void request(const std::string& address, Answer answer) = 0;
};

// Icons every list shows when a page has none of its own: the theme's, or null when the
// theme lacks them. User-interface thread only.
Glib::RefPtr<Gdk::Pixbuf> generic_page_icon();
Glib::RefPtr<Gdk::Pixbuf> generic_folder_icon();

}  // namespace pelko
