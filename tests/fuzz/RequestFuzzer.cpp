// libFuzzer target: any bytes a client sends to Vantord are read as requests and answered
// (or end the connection with IOException), never a crash, a hang or a huge allocation.
// Subscriptions go through the subscription index as the notifier takes them: admitted or
// replacing the set, their pages changed, their notices taken.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "server/ServerCore.h"
#include "server/SubscriptionIndex.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

namespace {

// One server for the whole run; its data folder goes at exit, after it.
struct Server {
    testing_support::TempDir folder;
    server::ServerCore core{folder.path()};
    Server() { std::filesystem::create_directories(core.settings().cache_path); }
};

server::ServerCore& core() {
    static Server server;
    return server.core;
}

// Subscriptions as the notifier takes them, in one index for the whole run.
void subscribe(tarn::Chunk& request) {
    using Id = server::SubscriptionIndex::Id;
    static server::SubscriptionIndex index({2, 8, 1 << 20});
    std::size_t bytes = static_cast<std::size_t>(request.payload().remaining().value_or(0));
    share::Subscription subscription = share::read_subscription(request);
    // The id follows the input, so that sets are replaced as well as added.
    Id id = subscription.version % 3 + 1;
    if (server::SubscriptionIndex::Member* member = index.find(id)) {
        index.replace(*member, subscription, bytes);
    } else if (index.admit(subscription, bytes) == share::SubscriptionStatus::Subscribed) {
        index.add(id, subscription);
    }
    for (const std::string& address : subscription.addresses)
        index.package_changed(address, 1, id == 1 ? std::nullopt : std::optional<Id>(1));
    index.message_waiting(subscription.user);
    std::string notices;
    for (Id ready : index.take_ready())
        if (server::SubscriptionIndex::Member* member = index.find(ready))
            index.take_notices(*member, notices);
    // A full index makes room, as a closed connection does.
    for (Id other = 1; index.size() == 2 && other <= 3; ++other)
        if (server::SubscriptionIndex::Member* member = index.find(other)) index.remove(*member);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarn::MemoryStream in(std::string_view(reinterpret_cast<const char*>(data), size));
    in.set_length_limit(1 << 20);
    try {
        tarn::Chunk request;
        while (tarn::read_chunk(in, request)) {
            if (request.tag() == share::tag::SUBS) {
                subscribe(request);
                continue;
            }
            if (request.tag() == share::tag::CLID) share::read_client_id(request);
            auto reply = core().handle(request);
            if (reply) {
                tarn::MemoryStream out;
                tarn::write_chunk(out, *reply);
            }
        }
    } catch (const tarn::IOException&) {
    }
    return 0;
}
