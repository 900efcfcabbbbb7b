#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/net/ListenSocket.h"
#include "foundation/net/WorkerThread.h"
#include "server/ConnectionHandler.h"
#include "server/ConnectionRoster.h"

namespace server {

class ServerCore;
class NotifierThread;

// Serves a socket that is already listening with one handler thread per open connection.
// Handlers accept for themselves; this thread keeps enough of them waiting in accept
// (starting several at once when few are left), cuts connections whose request does not
// arrive in time, and joins the handlers that end. At the cap on open connections a new one
// takes the place of the one that has waited longest for a request.
//
// Threads: the owner constructs, starts and calls `stop_all` (also from the destructor);
// the handlers call the report functions below about themselves. One mutex guards the
// roster and the handler map; it is never held while a thread is started or joined, nor
// across a socket wait.
class ListenerThread : public tarn::WorkerThread {
public:
    static constexpr int kMaxWaiting = ConnectionRoster::kMaxWaiting;

    // `notifier`, when given (and open), takes the connections that subscribe to notices;
    // without one a SUBS is dropped like any unknown request. It outlives the listener's
    // serving (stop this listener first).
    ListenerThread(ServerCore& core, tarn::ListenSocket& socket, const ConnectionRoster::Limits& limits,
                   NotifierThread* notifier = nullptr);
    ~ListenerThread() override;

    // Stops accepting, cuts every open connection and waits until every handler has ended:
    // at once for all but a request being answered, which is finished first (its reply is
    // then lost). Closes the listening socket. Safe to call more than once.
    void stop_all();

    // --- For the handlers, each about itself ---
    tarn::ListenSocket& socket() { return socket_; }
    NotifierThread* notifier() const { return notifier_; }
    double request_seconds() const;
    // False: the handler ends (the listener is stopping). True: accept again, after a pause
    // that ends early when a connection closes.
    bool accept_failed(ConnectionHandler& handler);
    // False: close the connection unserved.
    bool connection_opened(ConnectionHandler& handler);
    // False: the connection was cut; end it.
    bool request_arrived(ConnectionHandler& handler);
    bool replied(ConnectionHandler& handler);
    // False: the handler ends; it touches nothing of the listener afterwards.
    bool connection_closed(ConnectionHandler& handler);

protected:
    int run() override;
    void wake() override;

private:
    // With mutex_ held: wakes this thread when it has work, and handlers pausing after a
    // failed accept when a connection has closed.
    void notify_locked(bool connection_closed);

    ServerCore& core_;
    tarn::ListenSocket& socket_;
    NotifierThread* const notifier_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Invariant, under mutex_: `handlers_` holds exactly the handlers the roster names, by
    // the same id. A handler leaves both only once it has made its last report (the roster
    // says Ended, or it never started); it is joined after mutex_ is released, so a join
    // never waits for a thread that waits for the lock.
    ConnectionRoster roster_;
    std::map<int, std::unique_ptr<ConnectionHandler>> handlers_;
    int pausing_ = 0;  // handlers pausing after a failed accept
};

}  // namespace server
