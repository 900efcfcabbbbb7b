#pragma once

#include <cstddef>

namespace tarn {

// An encrypted channel over one connected socket (TLS, see foundation/tls), through which a
// SocketStream or the notifier reads and writes instead of the socket itself. Made after
// its handshake; owned with the socket it runs on, and used by one thread at a time.
//
// On a blocking socket a call waits as the socket does (its time-outs end it as Failed);
// on a non-blocking one it answers WouldBlock when the socket has no room or no record.
class SecureChannel {
public:
    enum class Status {
        Done,        // `count` bytes were read or written (at least one)
        WouldBlock,  // nothing now: wait for the socket (the same call must be made again)
        Closed,      // the peer ended the connection
        Failed,      // any other failure (a broken record, a reset, a time-out)
    };
    struct Result {
        Status status = Status::Failed;
        std::size_t count = 0;
    };

    virtual ~SecureChannel() = default;

    virtual Result read(char* buffer, std::size_t capacity) = 0;
    // Writes some of the bytes (at least one on Done).
    virtual Result write(const char* bytes, std::size_t count) = 0;
    // Decrypted bytes are waiting to be read without a look at the socket.
    virtual bool has_buffered() const = 0;
    // Tells the peer that this side ends the connection (best effort, never waits).
    virtual void close_notify() = 0;
    // The channel will mostly wait from now on: it may give its buffers back between
    // records (one of many idle notice connections).
    virtual void expect_idle() {}
};

}  // namespace tarn
