#pragma once

#include <glib.h>

#include <functional>
#include <memory>

#include "support/NullStoreHost.h"

namespace testing_support {

// The null host of a test that runs a GLib main loop: what the store asks to run later runs
// from that loop, as in the browser.
class MainLoopStoreHost : public NullStoreHost {
public:
    void run_later(unsigned delay_ms, std::function<void()> task) override {
        auto* owned = new std::function<void()>(std::move(task));
        g_timeout_add_full(
            G_PRIORITY_DEFAULT, delay_ms,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    }
};

}  // namespace testing_support
