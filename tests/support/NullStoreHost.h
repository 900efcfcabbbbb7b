#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "memo/StoreHost.h"

namespace testing_support {

// A memo store's host with no tab, no private area and no server: new packages get page
// width 0 (the page stays free) and text size 2. What the store asks to run later waits
// until the test runs it (`run_pending`): change notices and file writes then happen at a
// point the test chose.
class NullStoreHost : public memo::StoreHost {
public:
    std::optional<ViewMetrics> active_view() const override { return std::nullopt; }
    std::int32_t default_page_width() const override { return 0; }
    bool is_private(const std::string&) const override { return false; }
    void queue_server_delete(const std::string&) override {}
    bool positions_follow_server() const override { return false; }
    void run_later(unsigned, std::function<void()> task) override { tasks_.push_back(std::move(task)); }

    // Runs what waits, and what that asks to run, until nothing is left (delays are not
    // waited for). Answers how many tasks ran.
    std::size_t run_pending() {
        std::size_t ran = 0;
        while (!tasks_.empty() && ran < 10000) {
            std::vector<std::function<void()>> tasks;
            tasks.swap(tasks_);
            for (auto& task : tasks) {
                task();
                ++ran;
            }
        }
        return ran;
    }
    std::size_t waiting() const { return tasks_.size(); }

private:
    std::vector<std::function<void()>> tasks_;
};

}  // namespace testing_support
