// The real vantord on a loopback port, spoken to by the share client and by raw sockets:
// the cases every store must pass (see VantordProtocol.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RawConnection.h"
#include "VantordProtocol.h"
#include "memo/MemoPackage.h"
#include "memo/StampObject.h"
#include "share/protocol/Requests.h"
#include "support/ChunkBytes.h"

using fixture::chunk;
using fixture::le32;
using fixture::str;
using testing_support::RawConnection;
using testing_support::VantordProtocol;

namespace {

std::unique_ptr<memo::MemoPackage> page(const std::string& address, int stamps) {
    auto package = std::make_unique<memo::MemoPackage>();
    package->address = address;
    for (int i = 0; i < stamps; ++i) {
        auto stamp = std::make_unique<memo::StampObject>();
        stamp->name = "s" + std::to_string(i);
        package->add_object(std::move(stamp));
    }
    return package;
}

std::vector<std::string> stamp_names(const memo::MemoPackage& package) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < package.object_count(); ++i)
        names.push_back(static_cast<const memo::StampObject*>(package.object_at(i))->name);
    std::sort(names.begin(), names.end());
    return names;
}

// A stamp made by the user now, after the package was received.
void add_stamp(memo::MemoPackage& package, const std::string& name) {
    auto stamp = std::make_unique<memo::StampObject>();
    stamp->name = name;
    stamp->set_time(memo::now() + 1);
    package.add_object(std::move(stamp));
}

}  // namespace

TEST_P(VantordProtocol, ExactRepliesOfTheFixedExchanges) {
    RawConnection c(server_->port());
    ASSERT_TRUE(c.connected());
    c.send_bytes(chunk("QUSR", ""));
    EXPECT_EQ(c.reply(), chunk("USRL", le32(0)));
    c.send_bytes(chunk("QMSG", str("")));
    EXPECT_EQ(c.reply(), chunk("EMSG", ""));
    c.send_bytes(chunk("GMEM", str("http://none/")));
    EXPECT_EQ(c.reply(), chunk("ERRO", ""));
    c.send_bytes(chunk("DMEM", str("http://none/")));
    EXPECT_EQ(c.reply(), chunk("ACKM", ""));
    c.send_bytes(chunk("IMSG", str("a") + str("B") + str("hi")));
    EXPECT_EQ(c.reply(), chunk("ACKM", ""));
    // An unknown tag gets no reply; the next request on the connection still does.
    c.send_bytes(chunk("XXXX", "whatever") + chunk("QMSG", str("B")));
    EXPECT_EQ(c.reply(), chunk("RMSG", le32(1) + chunk("MSGN", str("a") + str("B") + str("hi"))));
    c.send_bytes(chunk("CMEM", "not a package"));
    EXPECT_EQ(c.reply(), chunk("ERRO", ""));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("Memo/http%3A%2F%2Fnone%2F.pmo")))
        << "a delete of nothing creates no file";
}

TEST_P(VantordProtocol, CommitQueryFetchDeleteAndSearch) {
    auto local = page("http://site.test/a?b", 2);
    auto committed = client().commit(*local);
    ASSERT_TRUE(committed.success);
    if (GetParam().package_files) {
        EXPECT_TRUE(std::filesystem::exists(dir_.file("Memo/http%3A%2F%2Fsite.test%2Fa%3Fb.pmo")));
    }

    auto answer = client().query({"http://site.test/a?b", memo::unset_time(), false});
    ASSERT_TRUE(answer.success);
    EXPECT_TRUE(answer.found);
    auto fresh = client().query({"http://site.test/a?b", memo::now() + 60, true});
    EXPECT_FALSE(fresh.found) << "nothing newer than the reference time";

    auto fetched = client().fetch("http://site.test/a?b");
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->object_count(), 2u);

    // A second commit of the same page right after the first replaces it.
    fetched->add_object(std::make_unique<memo::StampObject>());
    fetched->object_at(2)->set_time(memo::now() + 5);
    ASSERT_TRUE(client().commit(*fetched).success);
    EXPECT_EQ(client().fetch("http://site.test/a?b")->object_count(), 3u);

    EXPECT_EQ(client()
                  .search({share::kSearchText, 0, 0, "SITE.TEST"})
                  .value_or(std::vector<share::SearchEntry>{})
                  .size(),
              1u);
    EXPECT_EQ(client()
                  .search({share::kSearchOneDay, memo::now(), 1, ""})
                  .value_or(std::vector<share::SearchEntry>{})
                  .size(),
              1u);

    memo::Time before_delete = memo::now() - 10;
    ASSERT_TRUE(client().delete_package("http://site.test/a?b"));
    const auto after_delete = client().search({share::kSearchText, 0, 0, "site"});
    ASSERT_TRUE(after_delete.has_value());
    EXPECT_TRUE(after_delete->empty());
    EXPECT_FALSE(client().query({"http://site.test/a?b", before_delete, false}).found)
        << "an empty package is news only to a browser that has memos";
    EXPECT_TRUE(client().query({"http://site.test/a?b", before_delete, true}).found);
}

TEST_P(VantordProtocol, MessagesAreDeliveredNewestFirstToTheExactName) {
    ASSERT_TRUE(client().send_message({"ann", "Bob", "A"}));
    ASSERT_TRUE(client().send_message({"ann", "Bob", "B"}));
    ASSERT_TRUE(client().send_message({"ann", "bob", "lower"}));
    std::vector<share::InstantMessage> got;
    ASSERT_TRUE(client().poll("Bob", got));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].text, "B");
    EXPECT_EQ(got[1].text, "A");
    got.clear();
    ASSERT_TRUE(client().poll("Bob", got));
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(client().user_list(), std::vector<std::string>{"Bob"});
}

TEST_P(VantordProtocol, UsersAndPackagesSurviveARestart) {
    std::vector<share::InstantMessage> ignored;
    ASSERT_TRUE(client().poll("carol", ignored));
    ASSERT_TRUE(client().commit(*page("http://keep/", 1)).success);
    restart();
    EXPECT_EQ(client().user_list(), std::vector<std::string>{"carol"});
    auto fetched = client().fetch("http://keep/");
    ASSERT_NE(fetched, nullptr);
    EXPECT_EQ(fetched->object_count(), 1u);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("vantord.xml")));
}

TEST_P(VantordProtocol, BrokenRequestsEndOnlyTheirConnection) {
    const std::string broken[] = {
        chunk("GMEM", le32(100) + "short"),      // a string past its payload
        std::string("CMEM") + le32(0x7FFFFFFF),  // a length far above the limit
        chunk("SURL", le32(3)),                  // a mode without its text
        std::string("QUSR") + le32(10) + "abc",  // a request cut off by the client
    };
    for (const std::string& bytes : broken) {
        RawConnection bad(server_->port());
        bad.send_bytes(bytes);
        if (bytes.rfind("QUSR", 0) == 0) continue;  // closed by us; the server sees the cut
        EXPECT_EQ(bad.reply(), "") << "the server ends the connection without a reply";
    }
    RawConnection good(server_->port());
    good.send_bytes(chunk("QUSR", ""));
    EXPECT_EQ(good.reply(), chunk("USRL", le32(0)));
}

TEST_P(VantordProtocol, CrossedCommitsAreMergedAndOwnCommitsReplace) {
    ASSERT_TRUE(client().commit(*page("http://cross.test/", 2)).success);
    // Two browsers fetch the same version on their commit connections, then both commit: the
    // second commit is based on a version that is no longer stored.
    RawConnection first(server_->port()), second(server_->port());
    const std::string fetch = chunk("GMEM", str("http://cross.test/"));
    first.send_bytes(fetch);
    second.send_bytes(fetch);
    ASSERT_EQ(first.reply().substr(0, 4), "AMEM");
    ASSERT_EQ(second.reply().substr(0, 4), "AMEM");
    auto mine = client().fetch("http://cross.test/");
    auto theirs = client().fetch("http://cross.test/");
    ASSERT_TRUE(mine && theirs);
    add_stamp(*theirs, "theirs");
    second.send_bytes(tarn::chunk_bytes(share::package_commit_request(*theirs)));
    EXPECT_EQ(second.reply(), chunk("ACKM", ""));
    add_stamp(*mine, "mine");
    mine->remove_object(mine->object_at(0));  // s0, received before: deleted here
    first.send_bytes(tarn::chunk_bytes(share::package_commit_request(*mine)));
    EXPECT_EQ(first.reply(), chunk("ACKM", ""));
    auto stored = client().fetch("http://cross.test/");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stamp_names(*stored), (std::vector<std::string>{"mine", "s1", "theirs"}))
        << "both edits kept, the deletion too";

    // A browser's own commit (fetch, merge, commit on one connection) replaces the stored
    // package: what it deleted stays deleted, though nothing newer came from it.
    for (std::size_t i = 0; i < stored->object_count(); ++i)
        if (static_cast<const memo::StampObject*>(stored->object_at(i))->name == "s1")
            stored->remove_object(stored->object_at(i));
    ASSERT_TRUE(client().commit(*stored).success);
    EXPECT_EQ(stamp_names(*client().fetch("http://cross.test/")),
              (std::vector<std::string>{"mine", "theirs"}));
}
