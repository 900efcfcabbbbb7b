#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>

#include "browser/backup/PageWalk.h"

namespace pelko {

// Walks the document of a view and of every frame it can reach (frames of other origins are
// out of reach of any script and are left out) with a script in a world of our own, which the
// page's scripts cannot see or change. `selection` walks the selections' markup (link copy),
// otherwise the elements a backup saves. `done` runs from the main loop with the walk, or none
// when the page gave nothing usable. The view is referenced until then. UI thread only.
void walk_page(WebKitWebView* view, bool selection, std::function<void(std::optional<WalkedDocument>)> done);

}  // namespace pelko
