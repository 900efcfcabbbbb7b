#pragma once

namespace share {

// What the share worker is doing, shown in the status bar.
enum class ShareStatus : int {
    Standby = 0,
    Searching = 1,
    Downloading = 2,
    Committing = 3,
    Deleting = 4,
};

}  // namespace share
