// The real vantord on a loopback port, spoken to by the share client and by raw sockets.
#include <gtest/gtest.h>

#include <filesystem>

#include "RawConnection.h"
#include "VantordProcess.h"
#include "support/ChunkBytes.h"
#include "memo/MemoPackage.h"
#include "memo/StampObject.h"
#include "share/client/ShareClient.h"
#include "support/TempDir.h"

using testing_support::RawConnection;
using testing_support::TempDir;
using testing_support::VantordProcess;
using fixture::chunk;
using fixture::le32;
using fixture::str;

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

class VantordTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, dir_.path());
        ASSERT_TRUE(server_->running()) << server_->first_line();
    }
    void restart() {
        ASSERT_EQ(server_->stop(), 0);
        server_ = std::make_unique<VantordProcess>(VANTORD_BINARY, dir_.path());
        ASSERT_TRUE(server_->running());
    }
    share::ShareClient client() { return share::ShareClient("127.0.0.1", server_->port()); }

    TempDir dir_;
    std::unique_ptr<VantordProcess> server_;
};

}  // namespace

TEST_F(VantordTest, ExactRepliesOfTheFixedExchanges) {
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
    EXPECT_FALSE(std::filesystem::exists(dir_.file("Memo/http%3A%2F%2Fnone%2F.pmo"))) << "a delete of nothing creates no file";
}

TEST_F(VantordTest, CommitQueryFetchDeleteAndSearch) {
    auto local = page("http://site.test/a?b", 2);
    auto committed = client().commit(*local);
    ASSERT_TRUE(committed.success);
    EXPECT_TRUE(std::filesystem::exists(dir_.file("Memo/http%3A%2F%2Fsite.test%2Fa%3Fb.pmo")));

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

    EXPECT_EQ(client().search({share::kSearchText, 0, 0, "SITE.TEST"}).value_or(std::vector<share::SearchEntry>{}).size(), 1u);
    EXPECT_EQ(client().search({share::kSearchOneDay, memo::now(), 1, ""}).value_or(std::vector<share::SearchEntry>{}).size(), 1u);

    memo::Time before_delete = memo::now() - 10;
    ASSERT_TRUE(client().delete_package("http://site.test/a?b"));
    const auto after_delete = client().search({share::kSearchText, 0, 0, "site"});
    ASSERT_TRUE(after_delete.has_value());
    EXPECT_TRUE(after_delete->empty());
    EXPECT_FALSE(client().query({"http://site.test/a?b", before_delete, false}).found)
        << "an empty package is news only to a browser that has memos";
    EXPECT_TRUE(client().query({"http://site.test/a?b", before_delete, true}).found);
}

TEST_F(VantordTest, MessagesAreDeliveredNewestFirstToTheExactName) {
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

TEST_F(VantordTest, UsersAndPackagesSurviveARestart) {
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

TEST_F(VantordTest, BrokenRequestsEndOnlyTheirConnection) {
    const std::string broken[] = {
        chunk("GMEM", le32(100) + "short"),          // a string past its payload
        std::string("CMEM") + le32(0x7FFFFFFF),      // a length far above the limit
        chunk("SURL", le32(3)),                      // a mode without its text
        std::string("QUSR") + le32(10) + "abc",      // a request cut off by the client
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

TEST(VantordProgram, SecondInstanceAndBusyPortEndAtOnce) {
    TempDir dir;
    VantordProcess first(VANTORD_BINARY, dir.path());
    ASSERT_TRUE(first.running());
    VantordProcess second(VANTORD_BINARY, dir.path());
    EXPECT_FALSE(second.running());
    EXPECT_EQ(second.stop(), 1);

    TempDir other;
    VantordProcess busy(VANTORD_BINARY, other.path(), {"--port", std::to_string(first.port())});
    EXPECT_FALSE(busy.running());
    EXPECT_EQ(busy.stop(), 2);
    EXPECT_EQ(first.stop(), 0);
}
