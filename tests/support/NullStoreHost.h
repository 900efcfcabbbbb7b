#pragma once

#include <optional>
#include <string>

#include "memo/StoreHost.h"

namespace testing_support {

// A memo store's host with no tab, no private area and no server: new packages get page
// width 0 (the page stays free) and text size 2.
class NullStoreHost : public memo::StoreHost {
public:
    std::optional<ViewMetrics> active_view() const override { return std::nullopt; }
    std::int32_t default_page_width() const override { return 0; }
    bool is_private(const std::string&) const override { return false; }
    void queue_server_delete(const std::string&) override {}
    bool positions_follow_server() const override { return false; }
    void redraw_active_view() override {}
};

}  // namespace testing_support
