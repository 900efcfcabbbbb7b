#pragma once

#include <atomic>
#include <mutex>

namespace tarn {

// Owns one socket descriptor and closes it exactly once. Move-only. The descriptor can be
// shut down from another thread while its owner is blocked on it (accept, recv, poll): the
// owner's wait ends at once and the descriptor stays valid until the owner closes it, so a
// number reused by the system is never shut down by mistake.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(int fd) : fd_(fd) {}
    ~SocketHandle() { close(); }
    SocketHandle(SocketHandle&& other) noexcept : fd_(other.release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept;
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    int get() const { return fd_.load(); }
    bool valid() const { return get() >= 0; }
    // Gives the descriptor up without closing it.
    int release();
    // Closes the descriptor (owner thread); nothing when none is held.
    void close();
    // Ends both directions (any thread); blocked calls on the descriptor return.
    void shutdown();

    // Waits up to `timeout_ms` (negative: without limit) for `events` (poll flags).
    // 1: ready, 0: timed out, -1: the wait itself failed. Signals do not shorten the wait.
    int wait(short events, int timeout_ms) const;

private:
    std::atomic<int> fd_{-1};
    // Serialises close against shutdown from another thread.
    mutable std::mutex mutex_;
};

}  // namespace tarn
