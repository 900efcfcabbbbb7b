#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/favorites/FavoritesFolder.h"

namespace pelko {

// What a drag from a page, a file manager or our own bars carries, as the favorites panel
// and the link bar take it. Texts are UTF-8 as the drag gives them.
struct DroppedLink {
    std::string uri;
    std::string title;  // the link's text when the drag tells it

    bool operator==(const DroppedLink&) const = default;
};

// "text/uri-list": one URI a line, lines ended by CR LF (or LF), "#" lines are comments.
std::vector<DroppedLink> parse_uri_list(std::string_view text);
// "_NETSCAPE_URL" and "text/x-moz-url": the URI, a line end, then the link's title.
std::optional<DroppedLink> parse_link_with_title(std::string_view text);

// The local path of a "file:" URI (percent escapes decoded); nullopt for other schemes,
// other hosts, or escapes that decode to NUL.
std::optional<std::string> local_path_of(std::string_view uri);

// A name for a link that has no title: its address without the scheme, "/" read as a blank.
std::string name_for_address(std::string_view uri);

// Puts the dropped things into `folder`: a local shortcut file is copied in, anything else
// (a page's link, a local page) becomes a new shortcut named after its title. Taken names
// get a counter. Local folders are skipped. Answers what became of each.
std::vector<FileOutcome> drop_into(tarn::FileSystem& fs, const std::string& folder,
                                   const std::vector<DroppedLink>& links, PathOrder& order);

}  // namespace pelko
