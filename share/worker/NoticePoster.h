#pragma once

namespace share {

// How the notice connection announces notices to the user-interface thread, in the manner
// of `UiPoster`: the browser implements it with its main loop (a dispatcher), tests with
// counters.
//
// Threads: called on the notice connection's thread only, never with a lock held. An
// implementation must not block and must not call back into the notice connection. Each
// announcement means "take the notices from the mailbox" (`ShareMailbox::take_notices`):
// several notices may be picked up by one handling.
class NoticePoster {
public:
    virtual ~NoticePoster() = default;
    // Notices wait in the mailbox. False when the announcement cannot be queued now; the
    // notice connection tries again every 100 ms.
    virtual bool post_notices() = 0;
    // The live state changed (the status pane shows it). Best effort: a lost announcement is
    // made good by the next one.
    virtual void post_live_state_changed() {}
};

}  // namespace share
