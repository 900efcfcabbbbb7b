/*
 * Decides after each paint whether the tab captures its thumbnail, and records that paint's time.
 */
#include "layer/render/ThumbnailClock.h"

namespace layer {

bool ThumbnailClock::paint(memo::Time now, bool package_exists, bool thumbnail_empty) {
    const bool due = package_exists && (thumbnail_empty || now - last_paint_ >= kInterval);
    last_paint_ = now;
    return due;
}

}  // namespace layer
