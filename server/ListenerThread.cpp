#include "server/ListenerThread.h"

#include <chrono>
#include <thread>

#include "foundation/net/ScopedLock.h"
#include "server/ServerCore.h"

namespace server {

ListenerThread::ListenerThread(ServerCore& core, tarn::ListenSocket& socket) : core_(core), socket_(socket) {}

ListenerThread::~ListenerThread() { stop_all(1.0); }

int ListenerThread::run() {
    while (!stop_requested()) {
        tarn::SocketHandle accepted;
        sockaddr_in peer{};
        if (!socket_.accept(accepted, peer)) {
            if (stop_requested()) break;
            // A failing accept (descriptors exhausted) must not spin at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        reap_finished();
        auto handler = std::make_unique<ConnectionHandler>(core_, std::move(accepted), peer, core_.settings().max_request);
        tarn::ScopedLock lock(object_lock());
        if (handler->start()) handlers_.push_back(std::move(handler));
    }
    socket_.close();
    return 0;
}

void ListenerThread::reap_finished() {
    tarn::ScopedLock lock(object_lock());
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        if ((*it)->finished()) {
            (*it)->wait_for_end(-1);
            it = handlers_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t ListenerThread::connection_count() {
    reap_finished();
    tarn::ScopedLock lock(object_lock());
    return handlers_.size();
}

void ListenerThread::stop_all(double limit_seconds) {
    stop(limit_seconds);
    std::list<std::unique_ptr<ConnectionHandler>> ending;
    {
        tarn::ScopedLock lock(object_lock());
        ending.swap(handlers_);
    }
    for (auto& handler : ending) handler->request_stop();
    for (auto& handler : ending) handler->wait_for_end(limit_seconds);
}

}  // namespace server
