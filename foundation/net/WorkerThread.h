#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/net/Lock.h"

namespace tarn {

// A thread with a virtual body. Threads are never killed: an owner stops one by
// `request_stop`, which sets the stop flag the body tests between steps and calls `wake`,
// where a subclass shuts down the socket its body is blocked on; `wait_for_end` then joins
// within the owner's limit.
//
// Threads: `start`, `is_running`, `request_stop`, `wait_for_end` and `stop` belong to the
// owning (controlling) thread, never to the body. `stop_requested`, `lock` and `unlock` may
// be used by both. The lock guards only the subclass's shared data and is never held across
// a blocking call.
//
// Lifetime: a subclass whose body can still run must call `stop` in its own destructor;
// the body uses the subclass's members, which die before this base. As a last resort the
// base destructor sets the stop flag and joins (without `wake`). A body never destroys its
// own object: the base still touches its members after `run` returns, so an owner (the
// listener, for example) reaps ended threads instead.
class WorkerThread {
public:
    WorkerThread() = default;
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body on a new thread. False when a thread was already started and has not
    // been joined by `wait_for_end`, or when no thread can be created.
    bool start();

    // The body has been started and has not returned yet.
    bool is_running() const { return running_.load(); }

    // Sets the stop flag and calls `wake`. Safe to call more than once.
    void request_stop();
    bool stop_requested() const { return stop_.load(); }

    // Waits up to `limit_seconds` (negative: without limit) for the body to return and
    // joins the thread. True when the thread has ended (or none was started), false when it
    // is still running at the limit; the object must then outlive the thread.
    bool wait_for_end(double limit_seconds);

    // `request_stop` then `wait_for_end` (limit).
    bool stop(double limit_seconds);

    // The body's return value (all bodies return 0); valid after it has returned.
    int exit_code() const { return exit_code_.load(); }

    void lock() { lock_.lock(); }
    void unlock() { lock_.unlock(); }
    Lock& object_lock() { return lock_; }

protected:
    // The thread body; its return value is the exit code. An exception escaping it is
    // logged and ends the thread with exit code -1.
    virtual int run() = 0;
    // Ends the body's blocking wait (shut down its socket); called by `request_stop` on the
    // owning thread. The default does nothing (a body that waits with short time-outs).
    virtual void wake() {}

private:
    void body();

    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> exit_code_{0};
    std::mutex end_mutex_;
    std::condition_variable ended_;
    Lock lock_;
};

}  // namespace tarn
