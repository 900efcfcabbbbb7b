/*
 * Runs a test server on its own worker thread: it accepts loopback connections one at a time,
 * records each request chunk with its connection number, and writes back whatever the handler
 * answers. The constructor listens on an ephemeral port (0) before starting the thread, so port()
 * is valid at once. The mutex guards the recorded requests, the connection count and current_,
 * which the test thread reads while run works. The destructor's stop relies on wake to shut down
 * both the listener and any open connection so that blocked accepts and reads return.
 */
#include "FakeShareServer.h"

#include <gtest/gtest.h>

#include "foundation/stream/IOException.h"

namespace testing_support {

FakeShareServer::FakeShareServer(Handler handler) : handler_(std::move(handler)) {
    EXPECT_TRUE(listener_.listen(0, tarn::ListenSocket::Scope::Loopback));
    EXPECT_TRUE(start());
}

FakeShareServer::~FakeShareServer() { stop(-1); }

std::vector<FakeShareServer::Received> FakeShareServer::requests() {
    std::lock_guard guard(mutex_);
    return requests_;
}

int FakeShareServer::connections() {
    std::lock_guard guard(mutex_);
    return connections_;
}

int FakeShareServer::run() {
    while (!stop_requested()) {
        tarn::SocketHandle socket;
        sockaddr_in peer{};
        if (!listener_.accept(socket, peer)) continue;
        tarn::SocketStream connection(true);
        connection.attach(std::move(socket), peer);
        int number = 0;
        {
            std::lock_guard guard(mutex_);
            number = ++connections_;
            // Publishing the stack-held stream lets wake shut it down; it is cleared at the loop's
            // end before the stream is destroyed.
            current_ = &connection;
        }
        // A stop that came while current_ was still null could not interrupt this connection, so
        // the flag is checked again before serving.
        if (!stop_requested()) serve(connection, number);
        std::lock_guard guard(mutex_);
        current_ = nullptr;
    }
    return 0;
}

void FakeShareServer::serve(tarn::SocketStream& connection, int number) {
    for (;;) {
        tarn::Chunk request;
        try {
            if (!tarn::read_chunk(connection, request)) return;
        } catch (const tarn::IOException&) {
            return;  // the client closed the connection
        }
        {
            std::lock_guard guard(mutex_);
            requests_.push_back({number, request.tag(), tarn::chunk_bytes(request)});
        }
        Answer answer = handler_(request);
        try {
            if (!answer.bytes.empty()) {
                connection.write(answer.bytes.data(), answer.bytes.size());
                connection.flush();
            }
        } catch (const tarn::IOException&) {
            return;
        }
        if (answer.close) return;
    }
}

void FakeShareServer::wake() {
    listener_.shutdown();
    std::lock_guard guard(mutex_);
    if (current_ != nullptr) current_->shutdown();
}

}  // namespace testing_support
