#pragma once

#include <string>
#include <vector>

#include "share/protocol/InstantMessage.h"

namespace server {

// The user names the server has seen polling and the instant messages waiting for them:
// in memory with `user.xml` (`LocalMessageCenter`), or in a database shared by several
// servers (`PgMessageCenter`).
//
// Threads: every member may be called from any thread at any time. A center that cannot
// answer now throws `StoreUnavailable` (the request is answered ERRO).
class MessageCenter {
public:
    virtual ~MessageCenter() = default;

    // Keeps a message, with the time it arrived, until its recipient polls.
    virtual void send(const share::InstantMessage& message) = 0;
    // A poll of `user` (not empty): notes the name as seen now and forgets names unseen for
    // 30 days, hands over (removes) every message for exactly that name, newest first, and
    // drops the other messages older than `keep_days` whole days. Each message is handed
    // over once, whichever server is polled.
    virtual std::vector<share::InstantMessage> poll(const std::string& user, int keep_days) = 0;
    // Every known, non-empty name, the longest known first.
    virtual std::vector<std::string> users() = 0;
    // Keeps what must outlive this process (at the settings' save); false when it could not.
    virtual bool save() = 0;
};

}  // namespace server
