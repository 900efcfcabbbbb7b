#pragma once

#include <memory>

#include "server/MessageCenter.h"

namespace server {

class PgPool;

// Users and messages in a PostgreSQL database (see PgSchema), shared by every server that
// uses it. A poll hands messages over with DELETE … RETURNING: each message goes to exactly
// one poll, whichever server answers it.
//
// Threads: any thread; the pool lends each call a connection of its own.
class PgMessageCenter : public MessageCenter {
public:
    explicit PgMessageCenter(std::shared_ptr<PgPool> pool);
    ~PgMessageCenter() override;

    void send(const share::InstantMessage& message) override;
    std::vector<share::InstantMessage> poll(const std::string& user, int keep_days) override;
    std::vector<std::string> users() override;
    bool save() override { return true; }  // nothing waits outside the database

private:
    std::shared_ptr<PgPool> pool_;
};

}  // namespace server
