/*
 * Tests ShareClient against a FakeShareServer that answers each request through a handler and
 * records every request with its tag, bytes and connection number. Each test starts a server,
 * points a client at its port, runs exchanges, then checks the return values, the exact request
 * bytes, the number of connections and the debug log lines the fixture captures. The cases cover
 * good replies, wrong tags or malformed payloads, dropped or half-sent replies, an unreachable
 * port, descriptor leaks and cancel from another thread. A commit is checked as GMEM, CMEM, GMEM
 * on one connection, preceded by CLID once a subscriber id is set.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeShareServer.h"
#include "foundation/net/LoopbackPeer.h"
#include "foundation/net/Stopwatch.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/StringValue.h"
#include "memo/Clock.h"
#include "memo/MemoObject.h"
#include "memo/MemoPackage.h"
#include "share/client/ShareClient.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"

using testing_support::FakeShareServer;
using Answer = FakeShareServer::Answer;
using share::ShareClient;

namespace {

// Shared by most cases; requests built from it are compared byte for byte with what the share
// request encoders produce, so the address must reach the wire exactly as encoded.
const std::string kAddress = "http://example.test/\x83\x81\x83\x82";

// Captures the debug log (UTF-8 lines) for the life of a test.
class ShareClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each captured line is appended under log_mutex_, and log() copies under the same mutex,
        // so a test always reads a whole snapshot of the lines so far.
        tarn::dlog().set_capture([this](const std::string& line) {
            std::lock_guard guard(log_mutex_);
            log_.push_back(line);
        });
    }
    // The capture lambda holds this, so it is replaced with an empty function before the fixture
    // goes away; otherwise a later log line would write into a destroyed fixture.
    void TearDown() override { tarn::dlog().set_capture({}); }
    std::vector<std::string> log() {
        std::lock_guard guard(log_mutex_);
        return log_;
    }

private:
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

// Answers every request with the same bytes.
FakeShareServer::Handler always(const std::string& bytes, bool close = false) {
    // The handler ignores the request. With close set, the server drops the connection; always("",
    // true) therefore gives the client a closed socket and no reply, which several tests rely on.
    return [bytes, close](tarn::Chunk&) { return Answer{bytes, close}; };
}

// Commit tests set the time relative to last_receive to make a memo newer or older than the last
// receive.
std::unique_ptr<memo::MemoObject> stroke(memo::Time time) {
    auto object = memo::MemoPackage::create_object(memo::kStroke);
    object->set_time(time);
    object->set_owner("someone");
    return object;
}

// This is the payload of a CMEM request; tests compare it with the request bytes after their
// 8-byte chunk header.
std::string package_bytes(const memo::MemoPackage& package) {
    tarn::MemoryStream out;
    package.write(out);
    return std::string(out.bytes());
}

}  // namespace

// Each case pairs a canned reply, the exact request the client must send, and a check on what the
// call returned.
TEST_F(ShareClientTest, EachExchangeSendsItsRequestAndReadsItsReply) {
    share::InstantMessage message{"alice", "bob", "\x82\xb1\x82\xf1"};
    share::SearchQuery query{share::kSearchText, 0, 0, "example"};
    std::vector<share::SearchEntry> entries = {{kAddress, 1700000000}};
    struct Case {
        const char* name;
        tarn::Chunk reply;
        tarn::Chunk request;
        std::function<bool(ShareClient&)> run;
    };
    std::vector<Case> cases;
    cases.push_back({"query", share::query_reply(true), share::address_query_request({kAddress, 100, true}),
                     [&](ShareClient& c) {
                         auto r = c.query({kAddress, 100, true});
                         return r.success && r.found;
                     }});
    cases.push_back({"query not found", share::query_reply(false),
                     share::address_query_request({kAddress, 5, false}), [&](ShareClient& c) {
                         auto r = c.query({kAddress, 5, false});
                         return r.success && !r.found;
                     }});
    cases.push_back({"delete", share::ack_reply(), share::package_delete_request(kAddress),
                     [&](ShareClient& c) { return c.delete_package(kAddress); }});
    cases.push_back({"poll", share::message_list_reply({message}), share::message_poll_request("bob"),
                     [&](ShareClient& c) {
                         std::vector<share::InstantMessage> got;
                         return c.poll("bob", got) && got == std::vector<share::InstantMessage>{message};
                     }});
    cases.push_back({"user list", share::user_list_reply({"alice", "bob"}), share::user_list_request(),
                     [&](ShareClient& c) {
                         return c.user_list() == std::vector<std::string>{"alice", "bob"};
                     }});
    cases.push_back({"send message", share::ack_reply(), share::message_send_request(message),
                     [&](ShareClient& c) { return c.send_message(message); }});
    cases.push_back({"search", share::search_reply(entries), share::search_request(query),
                     [&](ShareClient& c) { return c.search(query) == entries; }});
    // Every case gets a fresh server so the recorded requests and the connection count belong to
    // that case alone.
    for (Case& c : cases) {
        FakeShareServer server(always(tarn::chunk_bytes(c.reply)));
        ShareClient client("127.0.0.1", server.port());
        EXPECT_TRUE(c.run(client)) << c.name;
        auto requests = server.requests();
        // Checked after the first run only, so it shows that one call sends exactly one request.
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(requests[0].bytes, tarn::chunk_bytes(c.request)) << c.name;
        // Running the same client again shows that nothing left over from the first exchange
        // breaks the next one.
        EXPECT_TRUE(c.run(client)) << c.name << ", again with the same client";
        // Two calls, two connections: the client opens a new connection for each exchange rather
        // than keeping one open.
        EXPECT_EQ(server.connections(), 2) << c.name << ": one connection per exchange";
    }
    // Only the delete case logs on success, once per run, so its two runs give these two lines and
    // the other six cases add none.
    std::vector<std::string> expected_log = {"削除に成功しました\n", "削除に成功しました\n"};
    EXPECT_EQ(log(), expected_log);
}

// Each reply has either the wrong tag for the call or a payload that cannot be read; run returns
// true only when the client claimed success, so every case must come out false.
TEST_F(ShareClientTest, WrongOrMalformedRepliesFail) {
    // A hand-built USRL reply whose count does not fit its payload, as the case name says;
    // user_list must return an empty list for it.
    std::string lying_count = "USRL" + std::string("\x08\0\0\0\xff\xff\xff\x0f\0\0\0\0", 12);
    struct Case {
        const char* name;
        std::string reply;
        std::function<bool(ShareClient&)> run;  // true when the client reported success
    };
    std::vector<Case> cases = {
        {"query answered ERRO", tarn::chunk_bytes(share::error_reply()),
         [](ShareClient& c) {
             return c.query({"a", 0, false}).success;
         }},
        {"query with empty RURL", std::string("RURL\0\0\0\0", 8),
         [](ShareClient& c) {
             // The RURL tag is right but its payload is empty, so the client must read the payload
             // and not trust the tag alone.
             return c.query({"a", 0, false}).success;
         }},
        {"poll answered EMSG", tarn::chunk_bytes(share::no_messages_reply()),
         [](ShareClient& c) {
             std::vector<share::InstantMessage> got;
             // EMSG is a reply the server sends on purpose, yet poll still reports false for it.
             return c.poll("", got);
         }},
        {"delete answered RURL", tarn::chunk_bytes(share::query_reply(true)),
         [](ShareClient& c) { return c.delete_package("a"); }},
        {"send answered ERRO", tarn::chunk_bytes(share::error_reply()),
         [](ShareClient& c) {
             return c.send_message({"a", "b", "c"});
         }},
        {"user list with a lying count", lying_count, [](ShareClient& c) { return !c.user_list().empty(); }},
        {"search answered USRL", tarn::chunk_bytes(share::user_list_reply({"x"})),
         [](ShareClient& c) { return c.search({share::kSearchText, 0, 0, "x"}).has_value(); }},
        {"search answered ERRO", tarn::chunk_bytes(share::error_reply()),
         [](ShareClient& c) { return c.search({share::kSearchText, 0, 0, "x"}).has_value(); }},
        {"fetch answered ACKM", tarn::chunk_bytes(share::ack_reply()),
         [](ShareClient& c) { return c.fetch("a") != nullptr; }},
    };
    for (Case& c : cases) {
        FakeShareServer server(always(c.reply));
        ShareClient client("127.0.0.1", server.port());
        EXPECT_FALSE(c.run(client)) << c.name;
    }
}

// An empty search reply gives an engaged optional holding an empty vector, while a dropped
// connection gives nullopt, so a caller can tell no results from a failure.
TEST_F(ShareClientTest, ASearchThatFindsNothingIsNoFailure) {
    FakeShareServer server(always(tarn::chunk_bytes(share::search_reply({}))));
    ShareClient client("127.0.0.1", server.port());
    const auto found = client.search({share::kSearchText, 0, 0, "nothing"});
    ASSERT_TRUE(found.has_value());
    EXPECT_TRUE(found->empty());

    FakeShareServer closing(always("", true));  // a dropped connection is a failure
    EXPECT_FALSE(ShareClient("127.0.0.1", closing.port()).search({}).has_value());
}

// The server closes without replying. Of the three calls only query writes the closed-socket line;
// delete and user_list fail without logging.
TEST_F(ShareClientTest, OnlyTheAddressQueryLogsAStreamError) {
    FakeShareServer server(always("", true));  // closes without a reply
    ShareClient client("127.0.0.1", server.port());
    EXPECT_FALSE(client.query({kAddress, 0, false}).success);
    EXPECT_FALSE(client.delete_package(kAddress));
    EXPECT_TRUE(client.user_list().empty());
    EXPECT_EQ(log(), std::vector<std::string>{"receive error, socket is closed\n"});
}

// Only the first 6 bytes of a valid reply arrive and the socket stays open, so the client must
// stop on its own read timeout; the log line then lacks the socket-closed suffix seen when the
// peer closes.
TEST_F(ShareClientTest, AReplyThatStopsHalfwayFailsAfterTheWait) {
    std::string reply = tarn::chunk_bytes(share::query_reply(true));
    FakeShareServer server(always(reply.substr(0, 6)));  // and the connection stays open
    ShareClient client("127.0.0.1", server.port());
    tarn::Stopwatch watch;
    EXPECT_FALSE(client.query({kAddress, 0, false}).success);
    watch.stop();
    EXPECT_LT(watch.elapsed(), 5.0);
    EXPECT_EQ(log(), std::vector<std::string>{"receive error\n"});
}

TEST_F(ShareClientTest, FetchTakesTheServersPackageAndStampsItsReceiveTime) {
    memo::MemoPackage stored;
    stored.address = kAddress;
    stored.time = 1700000000;
    stored.add_object(stroke(1699999000));
    // Serves the stored package only for kAddress and answers ERRO to any other address, which the
    // second fetch below uses.
    FakeShareServer server([&](tarn::Chunk& request) {
        std::string address = share::read_text_request(request);
        if (address != kAddress) return Answer{tarn::chunk_bytes(share::error_reply())};
        tarn::Chunk reply(share::tag::AMEM);
        stored.write(reply.payload());
        return Answer{tarn::chunk_bytes(reply)};
    });
    ShareClient client("127.0.0.1", server.port());
    // While clock lives, memo time reads 1750000000, so last_receive can be checked: address and
    // time come from the server's bytes, last_receive from the clock.
    memo::ScopedClock clock([] { return memo::Time{1750000000}; });

    std::unique_ptr<memo::MemoPackage> got = client.fetch(kAddress);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->address, kAddress);
    EXPECT_EQ(got->time, 1700000000);
    EXPECT_EQ(got->object_count(), 1u);
    EXPECT_EQ(got->last_receive, 1750000000);

    // ERRO gives nullptr and a log line of its own, after the success line of the first fetch.
    EXPECT_EQ(client.fetch("http://other.test/"), nullptr);
    std::vector<std::string> expected = {"\t受信成功\n", "\tファイルがなかったようです。\n"};
    EXPECT_EQ(log(), expected);
}

// The AMEM tag is right but its payload is a THUM chunk and not a package; fetch returns nullptr
// and, unlike the ERRO case, logs nothing.
TEST_F(ShareClientTest, FetchRejectsAReplyThatIsNotAPackage) {
    tarn::Chunk reply(share::tag::AMEM);
    tarn::write_chunk(reply.payload(), tarn::Chunk(tarn::make_tag("THUM")));
    FakeShareServer server(always(tarn::chunk_bytes(reply)));
    ShareClient client("127.0.0.1", server.port());
    EXPECT_EQ(client.fetch(kAddress), nullptr);
    EXPECT_TRUE(log().empty());
}

// With last_receive 1700000000 the server copy has time 1700000050 and a stroke at +40, and the
// local copy a stroke at +60. Commit fetches with GMEM, merges, sends the result with CMEM, then
// fetches again with GMEM, all on one connection. The server returns on_server to every GMEM, so
// stored->time equals on_server.time.
TEST_F(ShareClientTest, CommitMergesTheServerCopyAndSendsTheResultOnOneConnection) {
    const memo::Time last_receive = 1700000000;
    memo::MemoPackage on_server;
    on_server.address = kAddress;
    on_server.time = last_receive + 50;
    on_server.add_object(stroke(last_receive + 40));  // someone else's newer memo

    memo::MemoPackage local;
    local.address = kAddress;
    local.last_receive = last_receive;
    local.add_object(stroke(last_receive + 60));  // our own new memo

    memo::MemoPackage expected;
    // expected is merged from a copy so it does not depend on what commit does to local; the CMEM
    // payload must equal this merge, and local ends up with both strokes.
    expected.assign(local);
    expected.merge_server_copy(on_server);

    FakeShareServer server([&](tarn::Chunk& request) {
        if (request.tag() == share::tag::GMEM) {
            tarn::Chunk reply(share::tag::AMEM);
            on_server.write(reply.payload());
            return Answer{tarn::chunk_bytes(reply)};
        }
        return Answer{tarn::chunk_bytes(share::ack_reply())};
    });
    ShareClient client("127.0.0.1", server.port());
    ShareClient::CommitResult result = client.commit(local);
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(result.merged);
    EXPECT_EQ(local.object_count(), 2u);

    ASSERT_NE(result.stored, nullptr) << "the stored copy is fetched back";
    EXPECT_EQ(result.stored->time, on_server.time);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].bytes, tarn::chunk_bytes(share::package_fetch_request(kAddress)));
    EXPECT_EQ(requests[1].tag, share::tag::CMEM);
    EXPECT_EQ(requests[1].bytes.substr(8), package_bytes(expected));
    EXPECT_EQ(requests[2].bytes, requests[0].bytes);
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ(requests[1].connection, requests[2].connection);
    EXPECT_EQ(log(), (std::vector<std::string>{"Commit Start\n", "Commit Success\n"}));
}

// ERRO to GMEM means the server has no copy, so commit sends local unmerged; ERRO to CMEM then
// fails the commit, no third GMEM is sent, and only the start line is logged.
TEST_F(ShareClientTest, CommitSendsItsOwnPackageWhenTheServerHasNoneAndFailsOnERRO) {
    memo::MemoPackage local;
    local.address = kAddress;
    local.add_object(stroke(1700000000));
    std::string own = package_bytes(local);
    FakeShareServer server(always(tarn::chunk_bytes(share::error_reply())));  // ERRO to both steps
    ShareClient client("127.0.0.1", server.port());
    ShareClient::CommitResult result = client.commit(local);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.merged);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].bytes.substr(8), own);
    EXPECT_EQ(log(), std::vector<std::string>{"Commit Start\n"});
}

// The server sends nothing and keeps the socket open, so GMEM gets no reply and commit stops
// without ever sending CMEM.
TEST_F(ShareClientTest, CommitEndsBeforeCMEMWhenGMEMIsNotAnswered) {
    FakeShareServer server(always(""));
    ShareClient client("127.0.0.1", server.port());
    memo::MemoPackage local;
    local.address = kAddress;
    EXPECT_FALSE(client.commit(local).success);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].tag, share::tag::GMEM);
}

// CLID goes first on the connection of a commit or a delete and is never answered: a server
// that does not know it drops it and the exchange goes on as before.
TEST_F(ShareClientTest, CommitsAndDeletesNameTheSubscriberFirstWhenTheyHaveOne) {
    // CLID gets an empty Answer, so no reply; GMEM gets ERRO, so each commit sends local as it is
    // and needs no merge.
    FakeShareServer server([](tarn::Chunk& request) {
        if (request.tag() == share::tag::CLID) return Answer{};
        if (request.tag() == share::tag::GMEM) return Answer{tarn::chunk_bytes(share::error_reply())};
        return Answer{tarn::chunk_bytes(share::ack_reply())};
    });
    ShareClient client("127.0.0.1", server.port());
    memo::MemoPackage local;
    local.address = kAddress;
    EXPECT_TRUE(client.commit(local).success) << "without an id";
    // The id stays set on the client, so the commit and the delete after it both start with CLID.
    client.set_subscriber_id(0x0A0B0C0D);
    EXPECT_TRUE(client.commit(local).success);
    EXPECT_TRUE(client.delete_package(kAddress));
    client.query({kAddress, 0, false});  // a query names nobody
    std::vector<std::pair<int, std::uint32_t>> seen;
    // Connections are numbered from 1 in the order the server accepts them, so the list below
    // shows which requests shared a connection.
    for (const auto& request : server.requests()) seen.emplace_back(request.connection, request.tag);
    using share::tag::CLID, share::tag::CMEM, share::tag::DMEM, share::tag::GMEM, share::tag::QURL;
    EXPECT_EQ(seen, (std::vector<std::pair<int, std::uint32_t>>{{1, GMEM},
                                                                {1, CMEM},
                                                                {1, GMEM},
                                                                {2, CLID},
                                                                {2, GMEM},
                                                                {2, CMEM},
                                                                {2, GMEM},
                                                                {3, CLID},
                                                                {3, DMEM},
                                                                {4, QURL}}));
    // Index 3 is the first CLID, on the second connection; its bytes must match the encoder's
    // request for the id that was set.
    EXPECT_EQ(server.requests()[3].bytes, tarn::chunk_bytes(share::client_id_request(0x0A0B0C0D)));
}

TEST_F(ShareClientTest, UnreachableServerFailsEveryExchangeAtOnce) {
    // ClosedPort yields a port with nothing listening, so every connect fails at once.
    testing_support::ClosedPort closed;
    ShareClient client("127.0.0.1", closed.port());
    memo::MemoPackage package;
    std::vector<share::InstantMessage> messages;
    EXPECT_FALSE(client.query({kAddress, 0, false}).success);
    EXPECT_EQ(client.fetch(kAddress), nullptr);
    EXPECT_FALSE(client.commit(package).success);
    EXPECT_FALSE(client.delete_package(kAddress));
    EXPECT_FALSE(client.poll("me", messages));
    EXPECT_TRUE(client.user_list().empty());
    EXPECT_FALSE(client.send_message({"a", "b", "c"}));
    EXPECT_FALSE(client.search({}).has_value()) << "a failed search is not an empty result";
    // Commit logs its start line only after connecting, so a failed connect leaves the log empty.
    EXPECT_TRUE(log().empty()) << "no connection, no \"Commit Start\"";
}

TEST_F(ShareClientTest, ExchangesLeaveNoDescriptorBehind) {
    // Counted before the scope so the server, both clients and the closed port are all destroyed
    // before the second count.
    std::size_t descriptors = testing_support::open_descriptor_count();
    {
        FakeShareServer server([](tarn::Chunk& request) {
            // Alternate good replies, wrong tags and dropped connections.
            static int turn = 0;
            // turn is static, so the rotation continues across requests: ack, ERRO, dropped
            // connection, and again.
            switch (turn++ % 3) {
                case 0:
                    return Answer{tarn::chunk_bytes(share::ack_reply())};
                case 1:
                    return Answer{tarn::chunk_bytes(share::error_reply())};
                default:
                    (void)request;
                    return Answer{"", true};
            }
        });
        ShareClient client("127.0.0.1", server.port());
        testing_support::ClosedPort closed;
        ShareClient nowhere("127.0.0.1", closed.port());
        for (int i = 0; i < 12; ++i) {
            client.delete_package(kAddress);
            nowhere.delete_package(kAddress);
        }
        // Each delete to the live server is one request on its own connection, with no CLID
        // because no subscriber id is set, so 12 calls give 12 requests.
        EXPECT_EQ(server.requests().size(), 12u);
    }
    EXPECT_EQ(testing_support::open_descriptor_count(), descriptors);
}

TEST_F(ShareClientTest, CancelEndsAnExchangeWaitingForItsReply) {
    FakeShareServer server(always(""));  // never answers
    ShareClient client("127.0.0.1", server.port());
    // Cancels from another thread after 100 ms while user_list is still waiting for a reply that
    // never comes.
    std::thread canceller([&client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client.cancel();
    });
    tarn::Stopwatch watch;
    EXPECT_TRUE(client.user_list().empty());
    watch.stop();
    canceller.join();
    EXPECT_LT(watch.elapsed(), 5.0) << "the 10 s reply wait was cut short";
    // After cancel, the next exchange fails at once; the cancel stays in effect for later calls.
    EXPECT_FALSE(client.delete_package(kAddress)) << "a cancelled client starts no exchange";
}
