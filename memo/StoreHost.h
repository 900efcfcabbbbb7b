#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace memo {

// What the local memo store needs from the browser around it. Implemented by the
// application object; tests implement it with plain fields. Called on the UI thread only.
class StoreHost {
public:
    struct ViewMetrics {
        std::int32_t width;
        std::uint32_t text_size;
    };

    virtual ~StoreHost() = default;
    // Width and text size of the active tab's view; nullopt when no tab is active.
    virtual std::optional<ViewMetrics> active_view() const = 0;
    // The page width setting, used when no tab is active.
    virtual std::int32_t default_page_width() const = 0;
    // True when the address lies in the private area (never shared).
    virtual bool is_private(const std::string& address) const = 0;
    // Queues the server-side deletion of a page's memo.
    virtual void queue_server_delete(const std::string& address) = 0;
    // The share setting that makes positions follow the server.
    virtual bool positions_follow_server() const = 0;
    // Runs `task` once on the user-interface thread, from its main loop, `delay_ms` from
    // now (0: as soon as the loop is idle). Never from within this call.
    virtual void run_later(unsigned delay_ms, std::function<void()> task) = 0;
};

}  // namespace memo
