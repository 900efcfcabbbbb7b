#pragma once

#include "memo/Clock.h"

namespace layer {

// When a tab captures its package thumbnail: at a paint when the package exists and either
// has no thumbnail yet or at least 10 seconds passed since the previous paint. Every paint
// then counts as the previous paint. A page load sets the previous paint back to
// 2000-01-01, so the first paint of a page with memos captures. One per tab; one thread.
class ThumbnailClock {
public:
    static constexpr memo::Time kInterval = 10;
    static constexpr memo::Time kLoadedTime = 946684800;  // 2000-01-01 00:00:00 UTC

    // Called after each paint: whether to capture now; records `now` in every case.
    bool paint(memo::Time now, bool package_exists, bool thumbnail_empty);
    void page_loaded() { last_paint_ = kLoadedTime; }
    memo::Time last_paint() const { return last_paint_; }

private:
    memo::Time last_paint_ = kLoadedTime;
};

}  // namespace layer
