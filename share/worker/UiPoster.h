#pragma once

namespace share {

// How the share worker announces results to the user-interface thread. The browser
// implements it with its main loop (an idle callback or a dispatcher); tests with counters.
//
// Threads: called on the worker thread only, never with a lock held. An implementation
// must not block and must not call back into the worker. Each announcement means "look at
// the mailbox": several deliveries may be picked up by one handling.
class UiPoster {
public:
    virtual ~UiPoster() = default;
    // Received (or merged) packages wait in the mailbox. False when the announcement cannot
    // be queued now; the worker tries again every 100 ms.
    virtual bool post_packages_received() = 0;
    // The received-message list changed. False as above.
    virtual bool post_messages_received() = 0;
    // The share status changed (the status bar shows it). Best effort: a lost announcement
    // is made good by the next one.
    virtual void post_status_changed() {}
};

}  // namespace share
