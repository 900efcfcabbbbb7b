/*
 * Tests how MemoPackage::merge_server_copy and take_received combine a local package with a server
 * or received copy. Helpers build stamp objects, and opaque objects of an unknown kind, from chunk
 * bytes with or without the GUID/TIME header. Results are read back by id or as the raw bytes of
 * the opaque objects in package order. The main table checks, for both kinds, which side's data
 * survives when each side's object time is compared with the local last_receive. The other tests
 * cover undated opaque objects, package-level unknown chunks, and whether take_received keeps
 * local rects. Each case builds fresh packages, so no state passes between cases.
 */
#include <gtest/gtest.h>

#include "support/ChunkBytes.h"
#include "memo/MemoPackage.h"
#include "memo/OpaqueObject.h"
#include "memo/StampObject.h"

using namespace memo;
using namespace fixture;

namespace {

// The local last receive time that the merge table compares object times against: per the table, a
// time equal to it counts as unchanged.
constexpr Time kLastReceive = 1000;

// Only the first word of the id is set, so stamp(package, id) and find_by_id(ObjectId(id, 0, 0,
// 0)) find the stamp again.
MemoObject* add_stamp(MemoPackage& package, std::uint32_t id, Time time, const std::string& name,
                      Rect rect = {0, 0, 10, 10}) {
    auto stamp = std::make_unique<StampObject>();
    stamp->set_id(ObjectId(id, 0, 0, 0));
    stamp->set_time(time);
    stamp->name = name;
    stamp->set_rect(rect);
    return package.add_object(std::move(stamp));
}

// dynamic_cast gives nullptr both when no object has the id and when the object found is not a
// stamp, so tests read a null result as "gone".
const StampObject* stamp(const MemoPackage& package, std::uint32_t id) {
    return dynamic_cast<const StampObject*>(package.find_by_id(ObjectId(id, 0, 0, 0)));
}

// An object of a kind from the future, with the common header when `id` is nonzero.
std::string future_bytes(std::uint32_t id, Time time, const std::string& data) {
    // With id 0 the header is left out, leaving a FUTR chunk that holds only DATA. Otherwise MBID
    // holds four little-endian words (id, 0, 0, 0), matching the ids the other helpers look up.
    std::string header = id == 0 ? "" : chunk("GUID", chunk("MBID", le32(id) + le32(0) + le32(0) + le32(0))) + chunk("TIME", le64(time));
    return chunk("FUTR", header + chunk("DATA", data));
}

const MemoObject* add_future(MemoPackage& package, std::uint32_t id, Time time, const std::string& data) {
    // The object is read from the bytes before it is added, so its id and time come from whatever
    // header future_bytes wrote.
    auto object = std::make_unique<OpaqueObject>(99);
    tarn::MemoryStream in(future_bytes(id, time, data));
    object->read(in);
    return package.add_object(std::move(object));
}

// The opaque objects of a package, as their bytes, in order.
std::vector<std::string> futures(const MemoPackage& package) {
    // Only OpaqueObject entries are collected, in object_at order, so an equality check also
    // checks their order and that no copy was kept twice.
    std::vector<std::string> found;
    for (std::size_t i = 0; i < package.object_count(); ++i)
        if (const auto* opaque = dynamic_cast<const OpaqueObject*>(package.object_at(i))) found.emplace_back(opaque->bytes());
    return found;
}

UnknownChunks unknown(const std::string& tag) {
    // Wraps the text in one NEWS chunk inside an UnknownChunks list; comparing bytes() of two such
    // lists shows whose chunks a package ended with.
    tarn::Chunk one(tarn::make_tag("NEWS"));
    one.payload().write(tag.data(), tag.size());
    UnknownChunks kept;
    kept.append(one);
    return kept;
}

}  // namespace

TEST(MergeServerCopy, FollowsTheRulesOfTheLastReceiveTime) {
    // Each case: the object's time on the local and on the server side (absent = -1) and
    // which side's data the merged package shows (or none).
    struct Case {
        const char* what;
        Time local;
        Time server;
        const char* expected;  // "local", "server" or nullptr when the object is gone
    };
    // Trace: local 900 ≤ 1000 is unchanged, and server 1200 > 1000 changed, so the server wins.
    // Absent locally with server 1000 means it existed at the last receive and was deleted here,
    // so it stays gone.
    const Case cases[] = {
        {"changed locally since the last receive", 1500, 1200, "local"},
        {"unchanged locally, changed on the server", 900, 1200, "server"},
        {"equal to the last receive counts as unchanged", 1000, 1200, "server"},
        {"created on the server after the last receive", -1, 1200, "server"},
        {"server object as old as the last receive is not re-added", -1, 1000, nullptr},
        {"deleted locally", -1, 900, nullptr},
        {"created locally", 1500, -1, "local"},
        {"local object as old as the last receive is kept", 1000, -1, "local"},
        {"deleted on the server", 900, -1, nullptr},
    };
    // Objects of a kind this program does not know follow the same rules by their header.
    for (bool future : {false, true}) {
        for (const Case& c : cases) {
            MemoPackage local, server;
            local.last_receive = kLastReceive;
            local.time = 42;
            if (future) {
                // A time of -1 means absent on that side, so only non-negative times add an
                // object; both sides use id 7.
                if (c.local >= 0) add_future(local, 7, c.local, "local");
                if (c.server >= 0) add_future(server, 7, c.server, "server");
            } else {
                if (c.local >= 0) add_stamp(local, 7, c.local, "local", {1, 1, 5, 5});
                if (c.server >= 0) add_stamp(server, 7, c.server, "server", {2, 2, 9, 9});
            }
            local.merge_server_copy(server);
            const MemoObject* merged = local.find_by_id(ObjectId(7, 0, 0, 0));
            if (c.expected == nullptr) {
                EXPECT_EQ(merged, nullptr) << c.what;
                continue;
            }
            ASSERT_NE(merged, nullptr) << c.what;
            // Even when its data came from the server, the merged object must belong to the local
            // package.
            EXPECT_EQ(merged->package(), &local) << c.what;
            EXPECT_EQ(local.last_receive, kLastReceive) << "the merge leaves the package times alone";
            EXPECT_EQ(local.time, 42);
            bool from_server = std::string(c.expected) == "server";
            if (future) {
                // The expected bytes carry the winning side's time and its name, so the whole
                // chunk, header included, must come from one side, and exactly one opaque object
                // may remain.
                EXPECT_EQ(futures(local), std::vector<std::string>{future_bytes(7, from_server ? c.server : c.local, c.expected)})
                    << c.what;
                continue;
            }
            EXPECT_EQ(stamp(local, 7)->name, c.expected) << c.what;
            // The two sides use different rects, so this shows the rect also follows the winning
            // side, not only the name.
            EXPECT_EQ(stamp(local, 7)->rect(), from_server ? (Rect{2, 2, 9, 9}) : (Rect{1, 1, 5, 5})) << c.what;
        }
    }
}

// Without a header an opaque object cannot be dated: a merge keeps each side's, once.
TEST(MergeServerCopy, OpaqueObjectsWithoutAHeaderAreKeptAsTheyAre) {
    MemoPackage local, server;
    local.last_receive = 1700000000;  // long after the unset time an undated object has
    // Header-less objects with identical bytes on both sides end up once in the result, as the
    // expectation below shows.
    add_future(local, 0, 0, "both");
    add_future(local, 0, 0, "local only");
    // Older than last_receive and absent from the server, so the merge drops it as deleted there.
    add_stamp(local, 1, 1600000000, "deleted on the server");
    add_future(server, 0, 0, "both");
    add_future(server, 0, 0, "server only");
    local.merge_server_copy(server);
    // Local objects keep their order, and the server-only object is appended after them.
    EXPECT_EQ(futures(local), (std::vector<std::string>{future_bytes(0, 0, "both"), future_bytes(0, 0, "local only"),
                                                        future_bytes(0, 0, "server only")}));
    EXPECT_EQ(stamp(local, 1), nullptr) << "dated objects still follow the rules";
}

TEST(TakeReceived, OpaqueObjectsFollowTheReceivedCopy) {
    MemoPackage local, received;
    // After take_received, "gone" is dropped, id 5 is replaced in place by the time-20 "changed"
    // copy, and "new" is appended.
    add_future(local, 0, 0, "both");
    add_future(local, 0, 0, "gone");
    add_future(local, 5, 10, "old");
    add_future(received, 0, 0, "both");
    add_future(received, 0, 0, "new");
    add_future(received, 5, 20, "changed");
    local.take_received(received, false);
    EXPECT_EQ(futures(local), (std::vector<std::string>{future_bytes(0, 0, "both"), future_bytes(5, 20, "changed"),
                                                        future_bytes(0, 0, "new")}));
}

// The package's own unknown chunks: a commit keeps ours (or takes the server's when we have
// none, so that sending ours loses nothing); a receive mirrors.
TEST(MergeAndReceive, PackageUnknownChunks) {
    // merged is expected after merge_server_copy, received after take_received(server, true);
    // nullptr means no unknown chunks.
    struct Case {
        const char* ours;
        const char* theirs;
        const char* merged;
        const char* received;
    } cases[] = {
        {"L", "S", "L", "S"},
        {nullptr, "S", "S", "S"},
        {"L", nullptr, "L", nullptr},
    };
    for (const Case& c : cases) {
        MemoPackage local, server;
        if (c.ours) local.unknown_chunks = unknown(c.ours);
        if (c.theirs) server.unknown_chunks = unknown(c.theirs);
        // A copy of local is taken before the merge, because merge_server_copy changes local.
        MemoPackage receiving;
        receiving.assign(local);
        local.merge_server_copy(server);
        receiving.take_received(server, true);
        std::string what = std::string(c.ours ? c.ours : "-") + " / " + (c.theirs ? c.theirs : "-");
        // An empty string means the package kept no chunks, as when a receive mirrors a server
        // that has none.
        EXPECT_EQ(local.unknown_chunks.bytes(), c.merged ? unknown(c.merged).bytes() : "") << what;
        EXPECT_EQ(receiving.unknown_chunks.bytes(), c.received ? unknown(c.received).bytes() : "") << what;
    }
}

TEST(TakeReceived, MirrorsTheReceivedObjectsKeepingPositionsOnRequest) {
    // Without include_rect, stamp 1 takes the new name but keeps its local rect {1,1,5,5}; with
    // it, stamp 1 takes {7,7,9,9}.
    for (bool include_rect : {false, true}) {
        MemoPackage local, received;
        received.last_receive = 5000;
        add_stamp(local, 1, 10, "old", {1, 1, 5, 5});
        add_stamp(local, 2, 10, "dropped");
        add_stamp(received, 1, 20, "new", {7, 7, 9, 9});
        add_stamp(received, 3, 20, "added");
        local.take_received(received, include_rect);
        // Unlike the merge, take_received takes the received package's last_receive.
        EXPECT_EQ(local.last_receive, 5000);
        // Stamp 1 is updated, 3 is added, and 2, absent from the received copy, is removed.
        ASSERT_EQ(local.object_count(), 2u);
        EXPECT_EQ(stamp(local, 1)->name, "new");
        EXPECT_EQ(stamp(local, 1)->rect(), include_rect ? (Rect{7, 7, 9, 9}) : (Rect{1, 1, 5, 5}));
        EXPECT_EQ(stamp(local, 2), nullptr);
        ASSERT_NE(stamp(local, 3), nullptr);
        EXPECT_EQ(stamp(local, 3)->package(), &local);
    }
}
