#pragma once

#include <gtkmm.h>

#include <string>
#include <vector>

#include "browser/favorites/DroppedLinks.h"

namespace pelko {

// The drag formats of links between our bars, the pages and other programs.
enum LinkDragInfo : guint {
    kDragUriList = 1,   // "text/uri-list"
    kDragLinkTitle,     // "_NETSCAPE_URL": address, line end, title
    kDragMozUrl,        // "text/x-moz-url": the same in UTF-16
    kDragText,          // plain text: the address
    kDragFavoritePath,  // our own: the path of a favorite moved within the panel
};

inline constexpr const char kFavoritePathTarget[] = "application/x-pelko-favorite";

// What a dragged page or link offers.
std::vector<Gtk::TargetEntry> link_drag_targets();
// What the favorites panel and the link bar take: links, files, and our own entries.
std::vector<Gtk::TargetEntry> link_drop_targets();

// Fills the drag data of a page or link (UTF-8) in the format `info` asks for.
void set_link_drag_data(Gtk::SelectionData& data, guint info, const std::string& uri,
                        const std::string& title);

// The links a drop carries (empty when the data holds none).
std::vector<DroppedLink> dropped_links(const Gtk::SelectionData& data, guint info);

}  // namespace pelko
