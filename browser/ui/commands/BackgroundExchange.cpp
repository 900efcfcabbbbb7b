#include "browser/ui/commands/BackgroundExchange.h"

#include <glib.h>

#include <thread>

namespace pelko {

namespace {

struct Result {
    std::function<void()> done;
    std::weak_ptr<const bool> alive;
};

gboolean deliver(gpointer data) {
    std::unique_ptr<Result> result(static_cast<Result*>(data));
    if (!result->alive.expired() && result->done) {
        try {
            result->done();
        } catch (...) {
            // Nothing may cross the C callback.
        }
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

void run_in_background(std::function<std::function<void()>()> work, std::weak_ptr<const bool> alive) {
    std::thread([work = std::move(work), alive = std::move(alive)] {
        std::function<void()> done;
        try {
            done = work();
        } catch (...) {
            return;
        }
        post_to_main_loop(std::move(done), alive);
    }).detach();
}

void post_to_main_loop(std::function<void()> task, std::weak_ptr<const bool> alive) {
    // g_idle_add is safe from any thread; the task runs on the main loop.
    g_idle_add(&deliver, new Result{std::move(task), std::move(alive)});
}

}  // namespace pelko
