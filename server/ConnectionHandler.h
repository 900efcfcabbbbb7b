#pragma once

#include <atomic>

#include "foundation/net/SocketStream.h"
#include "foundation/net/WorkerThread.h"

namespace server {

class ServerCore;

// Serves one accepted connection: reads requests, answers each through the core, until the
// client closes or a request is malformed or too long. Owned by the listener, which reaps
// it once `finished`.
class ConnectionHandler : public tarn::WorkerThread {
public:
    ConnectionHandler(ServerCore& core, tarn::SocketHandle socket, const sockaddr_in& peer, std::uint64_t max_request);
    ~ConnectionHandler() override;

    bool finished() const { return finished_.load(); }

protected:
    int run() override;
    void wake() override { stream_.shutdown(); }

private:
    ServerCore& core_;
    tarn::SocketStream stream_;
    std::atomic<bool> finished_{false};
};

}  // namespace server
