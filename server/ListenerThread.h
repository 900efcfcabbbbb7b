#pragma once

#include <list>
#include <memory>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/WorkerThread.h"
#include "server/ConnectionHandler.h"

namespace server {

class ServerCore;

// Accepts connections on a socket that is already listening and gives each its own
// handler thread. Ended handlers are reaped on the next accept; `stop` ends the listener
// and then every handler still serving.
class ListenerThread : public tarn::WorkerThread {
public:
    ListenerThread(ServerCore& core, tarn::ListenSocket& socket);
    ~ListenerThread() override;

    // Stops accepting, then ends every open connection; waits up to `limit_seconds` each.
    void stop_all(double limit_seconds);
    std::size_t connection_count();

protected:
    int run() override;
    void wake() override { socket_.shutdown(); }

private:
    void reap_finished();

    ServerCore& core_;
    tarn::ListenSocket& socket_;
    std::list<std::unique_ptr<ConnectionHandler>> handlers_;  // guarded by object_lock()
};

}  // namespace server
