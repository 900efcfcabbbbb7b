/*
 * Runs queued work items one at a time on a thread of its own, and posts the follow-up each one
 * returns to the GLib default main context. `run` appends under the mutex and wakes the thread;
 * the destructor sets `stopping_`, clears the queue and joins. Each follow-up lives on the heap,
 * owned by its idle source, which frees it after the run.
 */
#include "layer/ui/ThreadWork.h"

#include <glib.h>

#include <memory>

#include "foundation/stream/DebugLog.h"

namespace layer {

namespace {

gboolean run_follow_up(gpointer data) {
    try {
        (*static_cast<std::function<void()>*>(data))();
    } catch (const std::exception& error) {
        tarn::dlog() << "Background work: " << error.what() << "\n";
    } catch (...) {
        tarn::dlog() << "Background work: failed\n";
    }
    // Each follow-up runs once, and then its source is removed.
    return G_SOURCE_REMOVE;
}

void drop_follow_up(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

ThreadWork::ThreadWork() : thread_([this] { loop(); }) {}

ThreadWork::~ThreadWork() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Clearing drops work not yet started; an item already running still finishes, because
        // join waits for it.
        queue_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void ThreadWork::run(Work work) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    wake_.notify_one();
}

void ThreadWork::loop() {
    for (;;) {
        Work work;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Once stopping is set, the loop takes nothing more from the queue.
            if (stopping_) return;
            work = std::move(queue_.front());
            queue_.pop_front();
        }
        std::function<void()> then;
        try {
            then = work();
        } catch (const std::exception& error) {
            tarn::dlog() << "Background work: " << error.what() << "\n";
        } catch (...) {
            tarn::dlog() << "Background work: failed\n";
        }
        // Work that throws, or returns an empty function, posts nothing.
        if (!then) continue;
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, run_follow_up, new std::function<void()>(std::move(then)),
                        drop_follow_up);
    }
}

}  // namespace layer
