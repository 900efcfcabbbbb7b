#pragma once

#include <atomic>

#include "foundation/net/SocketStream.h"
#include "foundation/net/WorkerThread.h"

namespace server {

class ServerCore;
class ListenerThread;

// A thread that accepts a connection and serves it until the client closes it (or sends a
// malformed or oversized request), then accepts the next. The thread that accepts is the
// one that serves: no hand-over between threads on the way of a request. The listener
// keeps enough of them waiting, and reaps those that end.
class ConnectionHandler : public tarn::WorkerThread {
public:
    ConnectionHandler(ServerCore& core, ListenerThread& listener);
    ~ConnectionHandler() override;

    bool finished() const { return finished_.load(); }

protected:
    int run() override;
    void wake() override { stream_.shutdown(); }

private:
    void serve();

    ServerCore& core_;
    ListenerThread& listener_;
    tarn::SocketStream stream_;
    std::atomic<bool> finished_{false};
};

}  // namespace server
