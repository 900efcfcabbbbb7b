// What a newer program put into a package (a sub-chunk of a known object, objects of unknown
// kinds, a top-level chunk) survives the whole road of a memo: the model, a commit to the
// real vantord, the fetch, the browser's local store and its files, and edits in between.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <fstream>

#include "server/VantordProcess.h"
#include "share/worker/WorkerTestSupport.h"
#include "support/ChunkBytes.h"
#include "support/TempDir.h"
#include "memo/LocalMemoStore.h"
#include "memo/OpaqueObject.h"
#include "memo/StampObject.h"
#include "share/client/ShareClient.h"
#include "share/worker/ShareActions.h"
#include "share/worker/ShareWorker.h"

using namespace fixture;
using testing_support::TempDir;
using testing_support::VantordProcess;

namespace {

const std::string kAddress = "http://future.test/page";
const memo::ObjectId kStampId(1, 2, 3, 4);
constexpr memo::Time kMadeAt = 1700000000;
constexpr std::int32_t kNeverPoll = 100000;

std::string guid(std::uint32_t word) { return chunk("GUID", chunk("MBID", le32(word) + le32(2) + le32(3) + le32(4))); }

// The parts this program does not know.
const std::string kStampExtra = chunk("TILT", le32(12)) + chunk("XTRA", "");
const std::string kDatedFuture = chunk("HOLO", guid(7) + chunk("TIME", le64(kMadeAt)) + chunk("OWNR", str("mika")) +
                                                   chunk("LOCK", le32(0)) + chunk("MESH", std::string(300, '\x5A')));
const std::string kUndatedFuture = chunk("AUDI", chunk("WAVE", std::string("\0\1\2\3", 4)));
const std::string kPackageExtra = chunk("LANG", str("ja"));

// Where a test puts a large unknown part.
enum class Bulk { None, InPackage, InStamp, AsObject };

std::string package_bytes(Bulk where = Bulk::None, std::uint32_t size = 0) {
    const std::string bulk = chunk("BULK", std::string(size, 'b'));
    std::string stamp = chunk("STAM", guid(1) + chunk("TIME", le64(kMadeAt)) + chunk("OWNR", str("mika")) +
                                          chunk("LOCK", le32(0)) + chunk("NAME", str("ok.tga")) +
                                          chunk("RECT", rect(10, 10, 42, 42)) + kStampExtra +
                                          (where == Bulk::InStamp ? bulk : ""));
    std::string objects = le32(where == Bulk::AsObject ? 4 : 3) + le32(memo::kStamp) + stamp + le32(40) + kDatedFuture +
                          le32(41) + kUndatedFuture + (where == Bulk::AsObject ? le32(42) + bulk : "");
    return chunk("PACK", chunk("SURL", str(kAddress)) + chunk("SIZE", le32(1024) + le32(1024)) + chunk("FONT", le32(2)) +
                             chunk("TIME", le64(kMadeAt)) + chunk("GFST", le64(kMadeAt)) + chunk("OBJS", objects) +
                             kPackageExtra + (where == Bulk::InPackage ? bulk : ""));
}

std::unique_ptr<memo::MemoPackage> read_package(const std::string& bytes) {
    auto package = std::make_unique<memo::MemoPackage>();
    tarn::MemoryStream in(bytes);
    EXPECT_TRUE(package->read(in));
    return package;
}

std::string bytes_of(const memo::MemoPackage& package) {
    tarn::MemoryStream out;
    package.write(out);
    return std::string(out.bytes());
}

// Every unknown part is there once and unchanged, and the stamp lies at `stamp`.
void expect_unknown_parts(const memo::MemoPackage* package, memo::Rect stamp, const std::string& where) {
    SCOPED_TRACE(where);
    ASSERT_NE(package, nullptr);
    ASSERT_EQ(package->object_count(), 3u) << "nothing lost, nothing doubled";
    const auto* known = dynamic_cast<const memo::StampObject*>(package->find_by_id(kStampId));
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(known->unknown_chunks().bytes(), kStampExtra);
    EXPECT_EQ(known->rect(), stamp);
    std::vector<std::pair<std::uint32_t, std::string>> futures;
    for (std::size_t i = 0; i < package->object_count(); ++i)
        if (const auto* opaque = dynamic_cast<const memo::OpaqueObject*>(package->object_at(i)))
            futures.emplace_back(opaque->TypeId(), std::string(opaque->bytes()));
    EXPECT_EQ(futures, (std::vector<std::pair<std::uint32_t, std::string>>{{40, kDatedFuture}, {41, kUndatedFuture}}));
    EXPECT_EQ(package->unknown_chunks.bytes(), kPackageExtra);
}

// The test's clock runs with the real one and can be put forward, so that an edit is
// never in the same second as the receive before it. Installed before any worker starts.
struct ForwardClock {
    std::atomic<memo::Time> ahead{0};
    memo::ScopedClock scope{[this] { return static_cast<memo::Time>(std::time(nullptr)) + ahead.load(); }};
};

// One browser: its memo folder and store, its share worker, and its UI thread (the test).
struct Browser {
    TempDir memo_dir;
    testing_support::FakeStoreHost host;
    memo::LocalMemoStore store{memo_dir.path(), host};
    testing_support::CountingPoster poster;
    share::ShareWorker worker;

    explicit Browser(int port) : worker(poster, {"127.0.0.1", port, kNeverPoll, "mika"}) {}
    ~Browser() { worker.stop(); }

    void sync() {
        testing_support::settle(worker);
        share::apply_received_packages(worker.mailbox(), store);
    }
    void commit() { ASSERT_EQ(share::CommitObjectPackage(store, host, worker.requests()), 1u); }
    memo::MemoPackage* page() { return store.package_for(kAddress, false); }
};

class UnknownPartsRoundTrip : public ::testing::Test {
protected:
    void start_server(const std::string& settings_file = {}) {
        if (!settings_file.empty()) std::ofstream(data_.file("vantord.xml"), std::ios::binary) << settings_file;
        server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, data_.path());
        ASSERT_TRUE(server_->running()) << server_->first_line();
    }
    std::unique_ptr<memo::MemoPackage> fetch() { return share::ShareClient("127.0.0.1", server_->port()).fetch(kAddress); }

    ForwardClock clock_;
    TempDir data_;
    std::unique_ptr<VantordProcess> server_;
};

}  // namespace

TEST_F(UnknownPartsRoundTrip, UnknownPartsSurviveServerStoreAndEdits) {
    // The model reads and writes them: the bytes come out as they went in.
    std::unique_ptr<memo::MemoPackage> read = read_package(package_bytes());
    EXPECT_EQ(bytes_of(*read), package_bytes());
    expect_unknown_parts(read.get(), {10, 10, 42, 42}, "read by the model");

    start_server();
    Browser alice(server_->port());
    ASSERT_TRUE(alice.worker.start());
    memo::MemoPackage* drawn = alice.store.package_for(kAddress, true);
    drawn->assign(*read);
    drawn->mark_modified();
    alice.commit();
    alice.sync();
    EXPECT_FALSE(alice.page()->modified);
    expect_unknown_parts(alice.page(), {10, 10, 42, 42}, "committer's copy after the commit");
    expect_unknown_parts(fetch().get(), {10, 10, 42, 42}, "fetched from the server");

    // A second browser fetches it on its visit, keeps it in its memo folder and reads it
    // back after a restart.
    Browser bob(server_->port());
    ASSERT_TRUE(bob.worker.start());
    share::query_loaded_page(bob.store, bob.host, {kAddress}, bob.worker.requests());
    bob.sync();
    expect_unknown_parts(bob.page(), {10, 10, 42, 42}, "received by a browser");
    ASSERT_TRUE(bob.store.save_all());
    {
        testing_support::FakeStoreHost host;
        memo::LocalMemoStore restarted(bob.memo_dir.path(), host);
        expect_unknown_parts(restarted.package_for(kAddress, false), {10, 10, 42, 42}, "read from the memo folder");
    }

    // Moving the stamp keeps its extra sub-chunk; a commit during a further move brings no
    // copy of anything back twice.
    clock_.ahead += 10;
    bob.page()->find_by_id(kStampId)->MoveBy(100, 0);
    bob.page()->mark_modified();
    bob.commit();
    bob.page()->find_by_id(kStampId)->MoveBy(0, 5);
    bob.page()->mark_modified();
    bob.sync();
    expect_unknown_parts(bob.page(), {110, 15, 142, 47}, "changed again while its commit ran");
    EXPECT_TRUE(bob.page()->modified);
    expect_unknown_parts(fetch().get(), {110, 10, 142, 42}, "the moved stamp on the server");

    bob.commit();
    bob.sync();
    EXPECT_FALSE(bob.page()->modified);
    expect_unknown_parts(bob.page(), {110, 15, 142, 47}, "after the second commit");
    expect_unknown_parts(fetch().get(), {110, 15, 142, 47}, "the second move on the server");

    // The server reads them back from its own file.
    ASSERT_EQ(server_->stop(), 0);
    start_server();
    expect_unknown_parts(fetch().get(), {110, 15, 142, 47}, "from the server's file after a restart");
}

// Unknown bytes are no way around the request limit: a package they make too large is
// refused like any other, whichever part carries them.
TEST_F(UnknownPartsRoundTrip, UnknownBytesCountAgainstTheRequestLimit) {
    constexpr std::uint32_t kLimit = 16 * 1024;
    start_server("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<vantord>\r\n\t<max_request value=\"" +
                 std::to_string(kLimit) + "\"/>\r\n</vantord>\r\n");
    // Each too large a package is refused; the small one after them is stored.
    struct Case {
        Bulk where;
        std::uint32_t size;
        bool stored;
    } cases[] = {{Bulk::InPackage, kLimit, false},
                 {Bulk::InStamp, kLimit, false},
                 {Bulk::AsObject, kLimit, false},
                 {Bulk::AsObject, 1024, true}};
    for (const Case& c : cases) {
        std::unique_ptr<memo::MemoPackage> package = read_package(package_bytes(c.where, c.size));
        share::ShareClient client("127.0.0.1", server_->port());
        EXPECT_EQ(client.commit(*package).success, c.stored) << static_cast<int>(c.where);
        std::unique_ptr<memo::MemoPackage> stored = fetch();
        EXPECT_EQ(stored != nullptr, c.stored) << static_cast<int>(c.where);
        if (stored) {
            EXPECT_EQ(bytes_of(*stored).size(), bytes_of(*package).size()) << "kept whole";
        }
    }
}
