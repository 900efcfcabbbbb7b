/*
 * Runs a subclass's `run` on its own thread. `body` stores the exit code and clears the running
 * flag under `end_mutex_` before notifying, so `wait_for_end` can sleep on the condition variable
 * and join afterwards; `stop` is `request_stop` followed by that wait.
 */
#include "foundation/net/WorkerThread.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "foundation/stream/DebugLog.h"

namespace tarn {

WorkerThread::~WorkerThread() {
    if (!thread_.joinable()) return;
    stop_ = true;
    thread_.join();
}

bool WorkerThread::start() {
    if (thread_.joinable()) return false;
    stop_ = false;
    // Set before the thread exists, so `is_running` right after a successful `start` is true even
    // if the body has not begun.
    running_ = true;
    try {
        thread_ = std::thread([this] { body(); });
    } catch (const std::system_error&) {
        running_ = false;
        return false;
    }
    return true;
}

void WorkerThread::body() {
    // Stays -1 when `run` throws.
    int code = -1;
    try {
        code = run();
    } catch (const std::exception& e) {
        dlog() << "worker thread ended by an exception: " << e.what() << "\n";
    } catch (...) {
        dlog() << "worker thread ended by an exception\n";
    }
    exit_code_ = code;
    // Clearing the flag under the mutex keeps a waiter from missing the notify between testing its
    // predicate and sleeping.
    std::lock_guard guard(end_mutex_);
    running_ = false;
    ended_.notify_all();
}

void WorkerThread::request_stop() {
    stop_ = true;
    wake();
}

bool WorkerThread::wait_for_end(double limit_seconds) {
    if (!thread_.joinable()) return true;
    {
        std::unique_lock guard(end_mutex_);
        auto ended = [this] { return !running_.load(); };
        if (limit_seconds < 0) {
            ended_.wait(guard, ended);
        } else if (!ended_.wait_for(guard, std::chrono::duration<double>(limit_seconds), ended)) {
            return false;
        }
    }
    // The body has already cleared the flag, so this join waits at most for the body's last few
    // statements.
    thread_.join();
    return true;
}

bool WorkerThread::stop(double limit_seconds) {
    request_stop();
    return wait_for_end(limit_seconds);
}

}  // namespace tarn
