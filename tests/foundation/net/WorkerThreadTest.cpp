/*
 * Tests the worker thread base class through three bodies: one blocked in a listening socket's
 * accept, one that ignores the stop request until a flag is set, and one that throws. stop sets
 * the request and calls the body's wake override, then waits up to a limit in seconds for run to
 * return. The tests check that a blocked body is woken within its limit, that a wait gives up at
 * its limit yet can be repeated, that an escaping exception becomes one logged line and exit code
 * -1, and that the object lock is reentrant for its owner but shuts out other threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/LoopbackPeer.h"
#include "foundation/net/ScopedLock.h"
#include "foundation/net/Stopwatch.h"
#include "foundation/net/WorkerThread.h"
#include "foundation/stream/DebugLog.h"

using tarn::ListenSocket;
using tarn::WorkerThread;

namespace {

// A listener body, like the server's: blocked in accept until it is stopped. It takes its
// lock for each connection it counts, never across the accept.
class AcceptingThread : public WorkerThread {
public:
    explicit AcceptingThread(ListenSocket& listener) : listener_(listener) {}
    // The destructor stops the thread while listener_ is still alive; the tests pass -1 where they
    // wait until the body has returned.
    ~AcceptingThread() override { stop(-1); }
    int accepted = 0;

protected:
    int run() override {
        while (!stop_requested()) {
            tarn::SocketHandle socket;
            sockaddr_in peer{};
            // A failed accept, as after wake has shut the listener down, goes back to the stop
            // check without counting.
            if (!listener_.accept(socket, peer)) continue;
            // The lock is taken only after accept returns, so it is never held while the body is
            // blocked; the first test checks this with try_lock after stop.
            tarn::ScopedLock hold(object_lock());
            ++accepted;
        }
        return 0;
    }
    // Shutting the listener down makes the blocked accept return, so run can see stop_requested
    // and end.
    void wake() override { listener_.shutdown(); }

private:
    ListenSocket& listener_;
};

// A body that ignores the stop flag until the test lets it go.
class StubbornThread : public WorkerThread {
public:
    ~StubbornThread() override {
        // release is set before stop so run can return and the destructor's stop does not wait for
        // ever.
        release = true;
        stop(-1);
    }
    std::atomic<bool> release{false};

protected:
    int run() override {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // 7 is a marker that the test reads back through exit_code.
        return 7;
    }
};

class ThrowingThread : public WorkerThread {
protected:
    int run() override { throw std::runtime_error("boom"); }
};

}  // namespace

TEST(WorkerThread, StopWakesABodyBlockedInAcceptWithinTheLimit) {
    // Descriptors are counted before the inner scope and again after it, so the listener and the
    // thread must close every socket they opened.
    std::size_t descriptors = testing_support::open_descriptor_count();
    {
        ListenSocket listener;
        ASSERT_TRUE(listener.listen(0, ListenSocket::Scope::Loopback));
        AcceptingThread thread(listener);
        ASSERT_TRUE(thread.start());
        EXPECT_FALSE(thread.start()) << "already started";
        // The pause gives the body time to enter accept, so stop has to wake a call that is really
        // blocked.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(thread.is_running());

        tarn::Stopwatch watch;
        EXPECT_TRUE(thread.stop(1.0));
        watch.stop();
        EXPECT_LT(watch.elapsed(), 1.0);
        EXPECT_FALSE(thread.is_running());
        EXPECT_EQ(thread.exit_code(), 0);
        EXPECT_TRUE(thread.object_lock().try_lock()) << "the body left its lock free";
        thread.object_lock().unlock();
    }
    EXPECT_EQ(testing_support::open_descriptor_count(), descriptors) << "no descriptor left behind";
}

TEST(WorkerThread, WaitForEndGivesUpAtTheLimitAndCanWaitAgain) {
    StubbornThread thread;
    ASSERT_TRUE(thread.start());
    tarn::Stopwatch watch;
    // The body ignores the stop flag, so stop returns false after about its 0.2 second limit while
    // the thread keeps running.
    EXPECT_FALSE(thread.stop(0.2));
    watch.stop();
    EXPECT_GE(watch.elapsed(), 0.19);
    EXPECT_TRUE(thread.is_running());
    thread.release = true;
    EXPECT_TRUE(thread.wait_for_end(-1));
    EXPECT_EQ(thread.exit_code(), 7);
    EXPECT_TRUE(thread.start()) << "a joined thread object may run again";
}

TEST(WorkerThread, ExceptionEscapingTheBodyIsLoggedNotFatal) {
    std::vector<std::string> lines;
    tarn::dlog().set_capture([&lines](const std::string& line) { lines.push_back(line); });
    ThrowingThread thread;
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.wait_for_end(-1));
    tarn::dlog().set_capture({});
    EXPECT_EQ(thread.exit_code(), -1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "worker thread ended by an exception: boom\n");
}

TEST(WorkerThread, LockIsReentrantAndExcludesOtherThreads) {
    StubbornThread owner;
    // Both lock calls come from the same thread and both must succeed; two unlocks are then needed
    // before another thread can take the lock.
    owner.lock();
    owner.lock();
    bool other_got_it = true;
    std::thread([&] { other_got_it = owner.object_lock().try_lock(); }).join();
    EXPECT_FALSE(other_got_it);
    owner.unlock();
    owner.unlock();
    std::thread([&] {
        other_got_it = owner.object_lock().try_lock();
        if (other_got_it) owner.object_lock().unlock();
    }).join();
    EXPECT_TRUE(other_got_it);
}
