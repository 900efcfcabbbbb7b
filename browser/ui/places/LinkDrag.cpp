/*
 * Gives each drag format a LinkDragInfo number through the target lists. set_link_drag_data then
 * writes a link in the format a drop asks for, and dropped_links reads links back by that same
 * number. Both text targets share kDragText, so they are handled by the same default branch.
 */
#include "browser/ui/places/LinkDrag.h"

#include <cstring>

namespace pelko {

std::vector<Gtk::TargetEntry> link_drag_targets() {
    return {
        Gtk::TargetEntry("text/uri-list", Gtk::TargetFlags(0), kDragUriList),
        Gtk::TargetEntry("_NETSCAPE_URL", Gtk::TargetFlags(0), kDragLinkTitle),
        Gtk::TargetEntry("text/plain;charset=utf-8", Gtk::TargetFlags(0), kDragText),
        Gtk::TargetEntry("UTF8_STRING", Gtk::TargetFlags(0), kDragText),
    };
}

// TARGET_SAME_APP limits the favorite-path format to drags that start inside this program.
std::vector<Gtk::TargetEntry> link_drop_targets() {
    // The formats that tell a link's title come first.
    return {
        Gtk::TargetEntry(kFavoritePathTarget, Gtk::TARGET_SAME_APP, kDragFavoritePath),
        Gtk::TargetEntry("_NETSCAPE_URL", Gtk::TargetFlags(0), kDragLinkTitle),
        Gtk::TargetEntry("text/x-moz-url", Gtk::TargetFlags(0), kDragMozUrl),
        Gtk::TargetEntry("text/uri-list", Gtk::TargetFlags(0), kDragUriList),
    };
}

void set_link_drag_data(Gtk::SelectionData& data, guint info, const std::string& uri,
                        const std::string& title) {
    switch (info) {
        case kDragUriList:
            data.set_uris({uri});
            break;
        case kDragLinkTitle:
            // Writes the address, a line end and the title as 8-bit data. The length counts the
            // address, 1 for the line end, and the title.
            data.set(data.get_target(), 8, reinterpret_cast<const guint8*>((uri + "\n" + title).data()),
                     static_cast<int>(uri.size() + 1 + title.size()));
            break;
        default:
            data.set_text(uri);
            break;
    }
}

std::vector<DroppedLink> dropped_links(const Gtk::SelectionData& data, guint info) {
    // A drop with no data, or with a negative length, carries no links.
    if (data.get_length() <= 0) return {};
    const std::string bytes(reinterpret_cast<const char*>(data.get_data()),
                            static_cast<std::size_t>(data.get_length()));
    switch (info) {
        case kDragLinkTitle: {
            std::optional<DroppedLink> link = parse_link_with_title(bytes);
            return link ? std::vector<DroppedLink>{*link} : std::vector<DroppedLink>{};
        }
        case kDragMozUrl: {
            // text/x-moz-url is UTF-16, so the bytes are split into two-byte units. A trailing odd
            // byte is dropped: 7 bytes give 3 units. The bytes are copied so the units are
            // aligned.
            std::vector<gunichar2> units(bytes.size() / 2);
            std::memcpy(units.data(), bytes.data(), units.size() * sizeof(gunichar2));
            gchar* text =
                g_utf16_to_utf8(units.data(), static_cast<glong>(units.size()), nullptr, nullptr, nullptr);
            // A failed conversion yields no links. On success, the UTF-8 text is parsed and then
            // freed.
            if (text == nullptr) return {};
            std::optional<DroppedLink> link = parse_link_with_title(text);
            g_free(text);
            return link ? std::vector<DroppedLink>{*link} : std::vector<DroppedLink>{};
        }
        case kDragUriList:
            return parse_uri_list(bytes);
        default:
            return {};
    }
}

}  // namespace pelko
