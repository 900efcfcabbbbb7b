/*
 * Closing, releasing and shutting down the descriptor all run under one mutex, so a shutdown from
 * another thread never acts on a descriptor that has already been closed and whose number may be
 * reused. The wait polls a single descriptor and restarts after signals using only the time left.
 */
#include "foundation/net/SocketHandle.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace tarn {

// The other's descriptor is taken before our own is closed, and the self-check above keeps a
// self-move from closing the descriptor it would keep.
SocketHandle& SocketHandle::operator=(SocketHandle&& other) noexcept {
    if (this != &other) {
        int fd = other.release();
        close();
        fd_ = fd;
    }
    return *this;
}

int SocketHandle::release() {
    std::lock_guard guard(mutex_);
    return fd_.exchange(-1);
}

void SocketHandle::close() {
    std::lock_guard guard(mutex_);
    // The exchange leaves -1 before the system close, so a second close or a later shutdown finds
    // nothing to act on.
    int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

void SocketHandle::shutdown() {
    std::lock_guard guard(mutex_);
    int fd = fd_.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

int SocketHandle::wait(short events, int timeout_ms) const {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
    pollfd entry{get(), events, 0};
    for (;;) {
        int left = -1;
        if (timeout_ms >= 0) {
            // The remaining time is recomputed after each interruption and rounded up: with 250 ms
            // asked and a signal after 100 ms, the next poll gets 150.
            auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            left = rest.count() < 0 ? 0 : static_cast<int>(rest.count());
        }
        int ready = ::poll(&entry, 1, left);
        // Error and hang-up conditions also make the poll report the entry ready, so they answer 1
        // here.
        if (ready >= 0) return ready > 0 ? 1 : 0;
        if (errno != EINTR) return -1;
    }
}

}  // namespace tarn
