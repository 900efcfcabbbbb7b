#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "layer/edit/BackgroundWork.h"

namespace layer {

// Runs background work on one thread of its own, in the order given, and what the work
// returns on the default GLib main context (at idle priority). Work still queued when this
// object goes is dropped; a follow-up already posted still runs, and checks that whoever it
// calls still lives (BackgroundWork). `run` and the destructor on the UI thread only.
class ThreadWork : public BackgroundWork {
public:
    ThreadWork();
    ~ThreadWork() override;
    ThreadWork(const ThreadWork&) = delete;
    ThreadWork& operator=(const ThreadWork&) = delete;

    void run(Work work) override;

private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Work> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace layer
