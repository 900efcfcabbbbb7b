#include "server/ListenerThread.h"

namespace server {

ListenerThread::ListenerThread(ServerCore& core, tarn::ListenSocket& socket) : core_(core), socket_(socket) {}

ListenerThread::~ListenerThread() { stop_all(1.0); }

int ListenerThread::run() {
    std::unique_lock lock(mutex_);
    while (!stop_requested()) {
        reap_finished();
        while (waiting_ < 1 && static_cast<int>(handlers_.size()) < kMaxHandlers) {
            auto handler = std::make_unique<ConnectionHandler>(core_, *this);
            ++waiting_;
            if (!handler->start()) {
                --waiting_;
                break;
            }
            handlers_.push_back(std::move(handler));
        }
        changed_.wait(lock, [this] { return stop_requested() || waiting_ < 1 || ended_; });
    }
    return 0;
}

void ListenerThread::wake() {
    socket_.shutdown();  // every handler blocked in accept returns
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void ListenerThread::connection_started() {
    std::lock_guard lock(mutex_);
    --waiting_;
    ++busy_;
    if (waiting_ < 1) changed_.notify_all();
}

bool ListenerThread::connection_ended() {
    std::lock_guard lock(mutex_);
    --busy_;
    if (waiting_ > kSpareHandlers) return false;
    ++waiting_;
    return true;
}

void ListenerThread::handler_finished() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

void ListenerThread::reap_finished() {
    ended_ = false;
    for (auto it = handlers_.begin(); it != handlers_.end();) {
        if ((*it)->finished()) {
            (*it)->wait_for_end(-1);
            it = handlers_.erase(it);
        } else {
            ++it;
        }
    }
}

int ListenerThread::connection_count() {
    std::lock_guard lock(mutex_);
    return busy_;
}

void ListenerThread::stop_all(double limit_seconds) {
    stop(limit_seconds);
    std::list<std::unique_ptr<ConnectionHandler>> ending;
    {
        std::lock_guard lock(mutex_);
        ending.swap(handlers_);
    }
    for (auto& handler : ending) handler->request_stop();
    for (auto& handler : ending) handler->wait_for_end(limit_seconds);
    socket_.close();
}

}  // namespace server
