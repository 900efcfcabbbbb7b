#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/net/SecureChannel.h"
#include "foundation/net/SocketHandle.h"
#include "foundation/stream/BaseIOStream.h"

namespace tarn {

// A binary stream over one connected TCP socket (IPv4), so that every value, string and
// chunk of the stream library can be sent and received; in the clear, or through a secure
// channel (TLS) once one is set up on the socket. The input half is paced: `read`
// keeps waiting until the whole count has arrived or the connection fails, so a message
// split over several segments is read whole. The output half, when buffered, collects up to
// 512 bytes until `flush`.
//
// Used by one thread at a time (the owner). Only `shutdown` may be called from another
// thread, to end the owner's blocking wait when a worker is being stopped.
//
// Failures raise IOException through `error`: "send error", "receive error, socket is
// closed" (the peer closed the connection), "receive error" (any other receive failure),
// "Cannot Bind to socket". Connection set-up reports failure by returning false.
class SocketStream : public BaseIOStream {
public:
    // Largest single chunk or string accepted from the peer: a length above it is rejected
    // before anything is received or reserved. Packages with photos stay far below it.
    static constexpr std::uint64_t kDefaultLengthLimit = 64ull * 1024 * 1024;

    explicit SocketStream(bool buffered = true);
    // Flushes the output half (a send error is dropped: nobody is left to hear it), then
    // closes the socket.
    ~SocketStream() override;

    // Creates a stream socket bound to any local address and a port the system picks.
    // False when no socket can be created; a bind failure raises "Cannot Bind to socket".
    // A socket still held is closed first.
    bool bind_any();

    // Connects the socket made by `bind_any` to host:port. `host` is a dotted IPv4 address
    // (used as it is) or a name (its first IPv4 address). False, never raising, when the
    // name does not resolve, the connection is refused or fails, or `timeout_seconds` pass.
    // On success the socket is back in blocking mode.
    bool connect_timed(const std::string& host, int port, double timeout_seconds);

    // Adopts an accepted socket and its peer address; the stream is reset.
    void attach(SocketHandle socket, const sockaddr_in& peer);

    // Closes the socket, zeroes the peer address and resets the stream; nothing when no
    // socket is held. Unsent buffered output is dropped: flush first.
    void close();

    // Gives the socket up to a new owner without closing it (owner thread): the output is
    // flushed first (a send error raises), bytes already received but not read are appended
    // to `unread`, the secure channel (null when there is none) goes to `channel`, and the
    // stream is left holding no socket, as after `close`.
    SocketHandle detach(std::string& unread, std::unique_ptr<SecureChannel>& channel);

    // From now on bytes go through `channel`, set up on this stream's socket (owner thread,
    // before anything is buffered). `close` tells the peer and drops it.
    void secure(std::unique_ptr<SecureChannel> channel) { channel_ = std::move(channel); }
    bool is_secure() const { return channel_ != nullptr; }

    // Waits (as a read does) until a byte can be read: true, or false when the peer ended
    // the connection before sending one. Raises nothing; a failure answers true, so that
    // the following read raises it.
    bool await_input();
    // Bytes were received and wait to be read (in this stream's buffer or the channel's):
    // a wait on the socket would not see them.
    bool has_pending_input() const { return !buffered().empty() || (channel_ && channel_->has_buffered()); }

    // Ends both directions of the connection without closing it (any thread): a blocked
    // read of the owner then raises "receive error, socket is closed".
    void shutdown() { socket_.shutdown(); }

    // A socket is held and the stream has not failed.
    bool is_connected() const;

    // True at once when received bytes are still buffered; else waits up to `seconds`
    // whole seconds (0: just test) for input. A failed wait also answers true, so that the
    // following read raises the error.
    bool wait_readable(int seconds);

    // Longest wait of one receive for further bytes, in seconds (0: no limit, the
    // default); a receive that waits longer raises "receive error". Applies to the socket
    // now held, so set it after `bind_any` or `attach`. A peer that stops in the middle of
    // a message then cannot hold its reader forever.
    bool set_receive_timeout(double seconds);
    // Longest wait of one send for room in the socket's buffer, in seconds (0: no limit,
    // the default); a send that waits longer raises "send error". Applies to the socket now
    // held. A peer that stops reading then cannot hold its writer forever.
    bool set_send_timeout(double seconds);

    const sockaddr_in& peer_address() const { return peer_; }
    // The descriptor, -1 when none is held; for socket options and tests, never to close.
    int native_handle() const { return socket_.get(); }
    // The local port of the socket, 0 when none is held.
    int local_port() const;

protected:
    // Receives once, at most `capacity` bytes, blocking until at least one arrives.
    char* read_raw(char* buffer, std::size_t capacity) override;
    // Sends the whole block (looping over partial sends) or raises "send error".
    bool write_raw(const char* bytes, std::size_t count) override;

private:
    bool set_timeout(int option, double seconds);

    SocketHandle socket_;
    sockaddr_in peer_{};
    std::unique_ptr<SecureChannel> channel_;
};

}  // namespace tarn
