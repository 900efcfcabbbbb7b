// libFuzzer target: a whole commit with pictures, as a peer can send it. The input is the
// package chunk of a CMEM; Vantord stores it and answers a fetch of it, and a browser
// merges what it fetched into its local store and draws the pictures, decoding them within
// the package's budget. Run with -rss_limit_mb: no step may allocate what the bytes claim.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/stream/IOException.h"
#include "foundation/stream/MemoryStream.h"
#include "memo/LocalMemoStore.h"
#include "memo/PhotoObject.h"
#include "server/ServerCore.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/TempDir.h"

namespace {

// One server and one browser store for the whole run; their folders go at exit, after them.
struct Server {
    testing_support::TempDir folder;
    server::ServerCore core{folder.path()};
    Server() { std::filesystem::create_directories(core.settings().cache_path); }
};

server::ServerCore& core() {
    static Server server;
    return server.core;
}

class Host : public memo::StoreHost {
public:
    std::optional<ViewMetrics> active_view() const override { return std::nullopt; }
    std::int32_t default_page_width() const override { return 1024; }
    bool is_private(const std::string&) const override { return false; }
    void queue_server_delete(const std::string&) override {}
    bool positions_follow_server() const override { return true; }
    void run_later(unsigned, std::function<void()>) override {}
};

struct Browser {
    testing_support::TempDir folder;
    Host host;
    memo::LocalMemoStore store{folder.path(), host};
};

memo::LocalMemoStore& store() {
    static Browser browser;
    return browser.store;
}

void draw_pictures(const memo::MemoPackage& package) {
    for (std::size_t i = 0; i < package.object_count(); ++i)
        if (const auto* photo = dynamic_cast<const memo::PhotoObject*>(package.object_at(i))) photo->pixels();
    std::uint64_t budget = memo::MemoPackage::kDecodeBudget;
    package.thumbnail.decoded(budget);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        tarn::Chunk commit(share::tag::CMEM);
        commit.payload().write(bytes.data(), bytes.size());
        auto answer = core().handle(commit);
        if (!answer || answer->tag() != share::tag::ACKM) return 0;

        // Fetch what the server stored, as the committing browser does.
        memo::MemoPackage sent;
        tarn::Chunk again(share::tag::CMEM);
        again.payload().write(bytes.data(), bytes.size());
        if (!share::read_package(again, sent)) return 0;
        tarn::Chunk fetch = share::package_fetch_request(sent.address);
        auto reply = core().handle(fetch);
        if (!reply || reply->tag() != share::tag::AMEM) return 0;
        memo::MemoPackage fetched;
        if (!share::read_package(*reply, fetched)) return 0;
        fetched.revision = 0;
        store().apply_received({&fetched});
        store().apply_commit(fetched, {});
        if (const memo::MemoPackage* local = store().package_for(fetched.address, false))
            draw_pictures(*local);
    } catch (const tarn::IOException&) {
    }
    return 0;
}
