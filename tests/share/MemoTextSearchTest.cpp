// A memo text search as the browser asks it of a server (scripted on 127.0.0.1): a server
// that does not know memo text search is told from one that found nothing, and each page
// found shows the lines of the local copy when that is as new, else of the server's copy.
#include <gtest/gtest.h>

#include "FakeShareServer.h"
#include "foundation/util/FileName.h"
#include "memo/MemoFile.h"
#include "share/client/MemoTextSearch.h"
#include "share/protocol/Replies.h"
#include "share/protocol/Requests.h"
#include "share/protocol/Tags.h"
#include "support/MemoSearchTable.h"
#include "support/TempDir.h"

using testing_support::FakeShareServer;
using Answer = FakeShareServer::Answer;
using share::MemoTextAnswer;

namespace {

std::string bytes_of(const tarn::Chunk& chunk) { return tarn::chunk_bytes(chunk); }

// A SURL of mode 4 without its fields: what only the question whether the mode is known sends.
bool is_probe(tarn::Chunk& request) { return request.tag() == share::tag::SURL && request.payload().size() == 4; }

}  // namespace

TEST(MemoTextSearch, AServerThatCannotSearchMemoTextIsToldFromOneThatFoundNothing) {
    struct Case {
        const char* server;
        FakeShareServer::Handler handler;
        MemoTextAnswer::State state;
    };
    const Case cases[] = {
        // Before memo text search: a mode it does not know finds nothing, whatever follows.
        {"old server", [](tarn::Chunk&) { return Answer{bytes_of(share::search_reply({}))}; },
         MemoTextAnswer::State::Unsupported},
        // Knows it: the probe is malformed to it, the connection ends without a reply.
        {"new server",
         [](tarn::Chunk& request) {
             if (is_probe(request)) return Answer{"", true};
             return Answer{bytes_of(share::search_reply({}))};
         },
         MemoTextAnswer::State::Answered},
        // A database server that lost its database answers ERRO: nothing shown either way.
        {"server answering ERRO to the probe",
         [](tarn::Chunk& request) {
             if (is_probe(request)) return Answer{bytes_of(share::error_reply())};
             return Answer{bytes_of(share::search_reply({}))};
         },
         MemoTextAnswer::State::Answered},
        {"no answer", [](tarn::Chunk&) { return Answer{"", true}; }, MemoTextAnswer::State::Failed},
    };
    for (const Case& c : cases) {
        FakeShareServer server(c.handler);
        share::ShareClient client("127.0.0.1", server.port());
        const MemoTextAnswer answer = share::search_memo_text(client, {"議事録", true, 50}, "", 3);
        EXPECT_EQ(answer.state, c.state) << c.server;
        EXPECT_TRUE(answer.pages.empty()) << c.server;
        const auto requests = server.requests();
        ASSERT_FALSE(requests.empty()) << c.server;
        // The search itself: mode 4, the text as memo text stores it, the flags and the count.
        share::SearchQuery query;
        query.mode = share::kSearchMemoText;
        query.text = tarn::to_sjis("議事録");
        query.flags = share::kSearchAuthors;
        query.max_results = 50;
        EXPECT_EQ(requests[0].bytes, bytes_of(share::search_request(query))) << c.server;
        if (c.state != MemoTextAnswer::State::Failed) {
            ASSERT_EQ(requests.size(), 2u) << c.server;
            EXPECT_EQ(requests[1].bytes, bytes_of(share::memo_text_probe_request())) << c.server;
        }
    }
}

TEST(MemoTextSearch, EachPageShowsTheLinesOfItsNewestCopyAtHand) {
    using testing_support::memo_search::package_of;
    testing_support::TempDir folder;
    auto local = [&](const char* address, memo::Time time, const char* text) {
        auto package = package_of({address, time, {text}, ""});
        ASSERT_TRUE(memo::write_package_file(*package, folder.file(tarn::package_file_name(address))));
    };
    local("http://old-here.test/", 100, "議事録 old here");
    local("http://new-here.test/", 300, "議事録 new here");
    const auto theirs = package_of({"http://old-here.test/", 200, {"議事録 from the server"}, ""});
    FakeShareServer server([&](tarn::Chunk& request) {
        if (request.tag() == share::tag::SURL)
            return Answer{bytes_of(share::search_reply(
                {{"http://old-here.test/", 200}, {"http://new-here.test/", 200}, {"http://nowhere.test/", 200}}))};
        if (share::read_text_request(request) == "http://old-here.test/")
            return Answer{bytes_of(share::package_reply(*theirs))};
        return Answer{bytes_of(share::error_reply())};
    });
    share::ShareClient client("127.0.0.1", server.port());
    const MemoTextAnswer answer = share::search_memo_text(client, {"議事録", false, 100}, folder.path(), 3);
    ASSERT_EQ(answer.state, MemoTextAnswer::State::Answered);
    ASSERT_EQ(answer.pages.size(), 3u);
    auto first_line = [](const memo::FoundPage& page) {
        return page.matches.empty() ? std::string("(none)") : page.matches[0].text;
    };
    EXPECT_EQ(first_line(answer.pages[0]), "議事録 from the server") << "the server's copy is newer";
    EXPECT_EQ(first_line(answer.pages[1]), "議事録 new here") << "the local copy is as new";
    EXPECT_EQ(first_line(answer.pages[2]), "(none)") << "no copy anywhere";
    EXPECT_EQ(answer.pages[1].time, 200) << "the server's time";
    // Fetched: only the pages without a local copy as new as the server's.
    std::vector<std::string> fetched;
    for (auto& received : server.requests())
        if (received.tag == share::tag::GMEM) fetched.push_back(received.bytes);
    EXPECT_EQ(fetched, (std::vector<std::string>{bytes_of(share::package_fetch_request("http://old-here.test/")),
                                                 bytes_of(share::package_fetch_request("http://nowhere.test/"))}));
}
