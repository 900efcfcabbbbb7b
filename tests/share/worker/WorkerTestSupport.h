#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/stream/DebugLog.h"
#include "memo/StoreHost.h"
#include "share/worker/NoticePoster.h"
#include "share/worker/ShareWorker.h"
#include "share/worker/UiPoster.h"
#include "support/NullStoreHost.h"

namespace testing_support {

// The browser's side of the local store: private pages start with "http://private/".
class FakeStoreHost : public NullStoreHost {
public:
    std::vector<std::string> deletes;
    bool follow = true;

    std::optional<ViewMetrics> active_view() const override { return std::nullopt; }
    std::int32_t default_page_width() const override { return 800; }
    bool is_private(const std::string& address) const override {
        return address.rfind("http://private/", 0) == 0;
    }
    std::function<void(const std::string&)> forward_delete;  // the browser hands it to the worker

    void queue_server_delete(const std::string& address) override {
        deletes.push_back(address);
        if (forward_delete) forward_delete(address);
    }
    bool positions_follow_server() const override { return follow; }
};

// Counts announcements; refuses the first `refusals` of each kind, as a busy main loop would.
class CountingPoster : public share::UiPoster {
public:
    explicit CountingPoster(int refusals = 0) : package_refusals_(refusals), message_refusals_(refusals) {}
    bool post_packages_received() override {
        if (package_refusals_-- > 0) return false;
        ++packages;
        return true;
    }
    bool post_messages_received() override {
        if (message_refusals_-- > 0) return false;
        ++messages;
        return true;
    }
    std::atomic<int> packages{0};
    std::atomic<int> messages{0};

private:
    std::atomic<int> package_refusals_;
    std::atomic<int> message_refusals_;
};

// Counts the notice connection's announcements.
class CountingNoticePoster : public share::NoticePoster {
public:
    bool post_notices() override {
        ++posts;
        return true;
    }
    std::atomic<int> posts{0};
};

// Waits until `done` holds, up to a generous limit; false when it never did.
inline bool eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Waits until the worker has taken every waiting request and finished that round.
inline void settle(share::ShareWorker& worker) {
    ASSERT_TRUE(eventually([&] { return worker.requests().size() == 0; }));
    std::uint64_t round = worker.rounds();
    ASSERT_TRUE(eventually([&] { return worker.rounds() > round; }));
}

// Collects the debug log for the life of the object.
class LogCapture {
public:
    LogCapture() {
        tarn::dlog().set_capture([this](const std::string& line) {
            std::lock_guard guard(mutex_);
            lines_.push_back(line);
        });
    }
    ~LogCapture() { tarn::dlog().set_capture({}); }
    std::vector<std::string> lines() {
        std::lock_guard guard(mutex_);
        return lines_;
    }
    int count(const std::string& line) {
        int n = 0;
        for (const std::string& l : lines())
            if (l == line) ++n;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace testing_support
