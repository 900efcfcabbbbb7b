#include "server/ListenerThread.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace server {

namespace {
using Clock = ConnectionRoster::Clock;
// A failing accept (descriptors exhausted) is tried again after this long at most, at once
// when a connection closes; so is a thread that could not be started.
constexpr auto kRetryPause = std::chrono::milliseconds(50);
}  // namespace

ListenerThread::ListenerThread(ServerCore& core, tarn::ListenSocket& socket,
                               const ConnectionRoster::Limits& limits, NotifierThread* notifier)
    : core_(core), socket_(socket), notifier_(notifier), roster_(limits) {}

ListenerThread::~ListenerThread() { stop_all(); }

double ListenerThread::request_seconds() const {
    return std::chrono::duration<double>(roster_.limits().request_time).count();  // constant
}

int ListenerThread::run() {
    std::unique_lock lock(mutex_);
    while (!stop_requested()) {
        for (int id : roster_.cut_overdue(Clock::now())) handlers_.at(id)->cut();

        std::vector<std::unique_ptr<ConnectionHandler>> ended;
        for (int id : roster_.take_ended()) {
            ended.push_back(std::move(handlers_.at(id)));
            handlers_.erase(id);
        }
        std::vector<ConnectionHandler*> added;
        for (int id : roster_.add_handlers()) {
            auto handler = std::make_unique<ConnectionHandler>(core_, *this, id);
            added.push_back(handler.get());
            handlers_.emplace(id, std::move(handler));
        }
        if (!ended.empty() || !added.empty()) {
            // Every report of a handler takes the lock: threads are joined and started
            // without it. Only this thread removes handlers, so `added` stays valid.
            lock.unlock();
            for (auto& handler : ended) handler->wait_for_end(-1);
            ended.clear();
            std::vector<int> failed;
            for (ConnectionHandler* handler : added)
                if (!handler->start()) failed.push_back(handler->id());
            lock.lock();
            for (int id : failed) {
                roster_.remove(id);
                handlers_.erase(id);
            }
            if (!failed.empty()) changed_.wait_for(lock, kRetryPause, [this] { return stop_requested(); });
            continue;
        }
        // A deadline set from now on lies at least one request time ahead.
        Clock::time_point wake_at = Clock::now() + roster_.limits().request_time;
        if (auto deadline = roster_.next_deadline()) wake_at = std::min(wake_at, *deadline);
        changed_.wait_until(lock, wake_at, [this] { return stop_requested() || roster_.listener_needed(); });
    }
    return 0;
}

void ListenerThread::wake() {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void ListenerThread::notify_locked(bool connection_closed) {
    if (roster_.listener_needed() || (connection_closed && pausing_ > 0)) changed_.notify_all();
}

bool ListenerThread::accept_failed(ConnectionHandler& handler) {
    std::unique_lock lock(mutex_);
    if (!roster_.accept_failed(handler.id())) {
        notify_locked(false);
        return false;
    }
    // Not at full speed: descriptors come back when a connection closes.
    ++pausing_;
    changed_.wait_for(lock, kRetryPause);
    --pausing_;
    return true;
}

bool ListenerThread::connection_opened(ConnectionHandler& handler) {
    auto now = Clock::now();
    std::lock_guard lock(mutex_);
    auto admission =
        roster_.opened(handler.id(), now, [this](int id) { return handlers_.at(id)->input_waiting(); });
    if (admission.cut) handlers_.at(*admission.cut)->cut();
    notify_locked(false);
    return admission.serve;
}

bool ListenerThread::request_arrived(ConnectionHandler& handler) {
    std::lock_guard lock(mutex_);
    return roster_.request_arrived(handler.id());
}

bool ListenerThread::replied(ConnectionHandler& handler) {
    auto now = Clock::now();
    std::lock_guard lock(mutex_);
    return roster_.replied(handler.id(), now);
}

bool ListenerThread::connection_closed(ConnectionHandler& handler) {
    std::lock_guard lock(mutex_);
    bool again = roster_.closed(handler.id());
    notify_locked(true);
    return again;
}

void ListenerThread::stop_all() {
    // This thread first: from then on only the caller adds or removes handlers.
    stop(-1);
    std::vector<ConnectionHandler*> ending;
    {
        std::lock_guard lock(mutex_);
        for (int id : roster_.stop()) handlers_.at(id)->cut();
        for (auto& [id, handler] : handlers_) ending.push_back(handler.get());
        changed_.notify_all();  // handlers pausing after a failed accept
    }
    socket_.shutdown();  // handlers waiting in accept return
    for (ConnectionHandler* handler : ending) handler->wait_for_end(-1);
    {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    socket_.close();
}

}  // namespace server
