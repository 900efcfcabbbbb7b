#pragma once

#include <string>

#include "foundation/net/Lock.h"
#include "server/MessageCenter.h"
#include "server/MessageStore.h"
#include "server/UserList.h"

namespace server {

// One server's users and messages: messages in memory only, the user list also in
// `user.xml`. Every member takes the store lock (the server core's, which outlives this).
class LocalMessageCenter : public MessageCenter {
public:
    // `users_file` is read by `load` and written by `save`.
    LocalMessageCenter(tarn::Lock& store_lock, std::string users_file);

    // Reads the user list (see `UserList::load`).
    bool load();

    void send(const share::InstantMessage& message) override;
    std::vector<share::InstantMessage> poll(const std::string& user, int keep_days) override;
    std::vector<std::string> users() override;
    bool save() override;

private:
    tarn::Lock& store_lock_;
    const std::string users_file_;
    UserList users_;         // guarded by the store lock
    MessageStore messages_;  // guarded by the store lock
};

}  // namespace server
