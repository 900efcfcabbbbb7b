#pragma once

// A browser's side of the notice connection, spoken byte by byte to a real vantord, and
// single requests beside it. Every wait is bounded (5 s a receive).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "RawConnection.h"
#include "foundation/stream/Chunk.h"
#include "foundation/stream/MemoryStream.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

namespace testing_support {

// The chunk of a reply; tag "NONE" when none came.
inline tarn::Chunk parse_chunk(const std::string& bytes) {
    tarn::MemoryStream in(bytes);
    tarn::Chunk chunk;
    if (bytes.size() < 8 || !tarn::read_chunk(in, chunk)) return tarn::Chunk(tarn::make_tag("NONE"));
    return chunk;
}

class NoticeClient {
public:
    explicit NoticeClient(int port) : connection_(port) {}

    share::SubscriptionReply subscribe(const std::string& user, const std::vector<std::string>& addresses) {
        send_subscription(user, addresses);
        tarn::Chunk reply = next();
        EXPECT_EQ(reply.tag(), share::tag::SUBA) << tarn::tag_text(reply.tag());
        if (reply.tag() != share::tag::SUBA) return {};
        return share::read_subscription_reply(reply);
    }
    void send_subscription(const std::string& user, const std::vector<std::string>& addresses) {
        connection_.send_bytes(tarn::chunk_bytes(share::subscription_request({1, user, addresses})));
    }
    // The next chunk (each receive waits 5 s at most); tag "NONE" when nothing came.
    tarn::Chunk next() { return parse_chunk(connection_.reply()); }
    // The next chunk that is not a heartbeat.
    tarn::Chunk next_notice() {
        for (;;) {
            tarn::Chunk chunk = next();
            if (chunk.tag() != share::tag::BEAT) return chunk;
        }
    }
    RawConnection& raw() { return connection_; }

private:
    RawConnection connection_;
};

// A request on its own connection, optionally after a CLID; the reply's tag.
inline std::uint32_t exchange(int port, const std::string& request,
                              std::optional<std::uint32_t> committer = {}) {
    RawConnection c(port);
    if (committer) c.send_bytes(tarn::chunk_bytes(share::client_id_request(*committer)));
    c.send_bytes(request);
    return parse_chunk(c.reply()).tag();
}

}  // namespace testing_support
