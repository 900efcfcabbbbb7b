#pragma once

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/WorkerThread.h"
#include "server/ConnectionHandler.h"

namespace server {

class ServerCore;

// Serves a socket that is already listening with one handler thread per open connection.
// Handlers accept for themselves; this thread keeps at least one of them waiting in accept
// (starting another as soon as none is left) and reaps the ones that end, so a connection
// is taken up by a thread that is already running. `stop_all` ends accepting and every
// open connection.
class ListenerThread : public tarn::WorkerThread {
public:
    static constexpr int kSpareHandlers = 16;    // waiting handlers kept beyond the first
    static constexpr int kMaxHandlers = 1024;    // more connections wait in the backlog

    ListenerThread(ServerCore& core, tarn::ListenSocket& socket);
    ~ListenerThread() override;

    // Stops accepting, then ends every open connection; waits up to `limit_seconds` each.
    void stop_all(double limit_seconds);
    // Open connections (handlers busy serving).
    int connection_count();

    // For the handlers.
    tarn::ListenSocket& socket() { return socket_; }
    void connection_started();
    // False when the handler should end rather than wait for another connection.
    bool connection_ended();
    void handler_finished();

protected:
    int run() override;
    void wake() override;

private:
    void reap_finished();  // with mutex_ held

    ServerCore& core_;
    tarn::ListenSocket& socket_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<std::unique_ptr<ConnectionHandler>> handlers_;  // guarded by mutex_
    int waiting_ = 0;   // handlers waiting in accept (started ones count at once)
    int busy_ = 0;      // handlers serving a connection
    bool ended_ = false;  // some handler has finished and awaits reaping
};

}  // namespace server
