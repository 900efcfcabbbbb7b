// The windows of sharing against a real vantord on loopback: a page another browser
// committed is found by the memo bar's search and opened from it, and a message another
// user sent shows in the received-message window.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "browser/ui/MainLoopPoster.h"
#include "browser/ui/bars/MemoBar.h"
#include "browser/ui/commands/ShareExchanges.h"
#include "browser/ui/dialogs/ReceivedMessageWindow.h"
#include "foundation/net/LoopbackPeer.h"
#include "memo/StrokeObject.h"
#include "server/VantordProcess.h"
#include "share/client/ShareClient.h"
#include "share/worker/ShareWorker.h"

namespace {

using ui_testing::UiFixture;

const std::string kPage = "http://pages.test/shared/page.html";

// The memo bar over the real server: the search looks for pages by address text.
class ServerMemoBarHost : public pelko::MemoBarHost {
public:
    explicit ServerMemoBarHost(pelko::ShareServer server) : server_(std::move(server)) {}

    std::vector<std::pair<std::string, bool>> opened;

    std::vector<share::MemoBarPage> memo_bar_local_pages() override { return {}; }
    void memo_bar_search(std::function<void(share::MemoBarSearch)> done) override {
        share::SearchQuery query;
        query.mode = share::kSearchText;
        query.text = "shared";
        pelko::search_memos(server_, query, alive_,
                            [done = std::move(done)](std::optional<std::vector<share::SearchEntry>> found) {
                                done(share::memo_bar::search_outcome(found));
                            });
    }
    // Later searches go to another server (one that is not there, say).
    void move_to(pelko::ShareServer server) { server_ = std::move(server); }
    void memo_bar_open(const std::string& address, bool new_tab, std::optional<memo::ObjectId>) override {
        opened.emplace_back(address, new_tab);
    }
    bool memo_bar_delete_page(const std::string&) override { return false; }
    void memo_bar_delete_date(const std::string&) override {}

private:
    pelko::ShareServer server_;
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

class ShareWindowsGui : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        if (IsSkipped()) return;
        server = std::make_unique<testing_support::VantordProcess>(VANTORD_BINARY, dir.path() + "/server");
        ASSERT_GT(server->port(), 0);
    }
    pelko::ShareServer address() const { return {"127.0.0.1", server->port()}; }

    std::unique_ptr<testing_support::VantordProcess> server;
};

TEST_F(ShareWindowsGui, TheSearchListsAPageAnotherBrowserCommittedAndADoubleClickOpensIt) {
    // Another browser, with a data folder of its own, commits a memo of the page.
    memo::MemoPackage package;
    package.address = kPage;
    auto stroke = std::make_unique<memo::StrokeObject>();
    stroke->points = {{10, 10}, {50, 50}};
    stroke->set_owner("other");
    package.add_object(std::move(stroke));
    package.time = memo::now();
    ASSERT_TRUE(share::ShareClient(address().host, address().port).commit(package).success);

    ServerMemoBarHost host(address());
    window = std::make_unique<Gtk::Window>();
    window->set_default_size(300, 400);
    auto* bar = Gtk::make_managed<pelko::MemoBar>(host);
    window->add(*bar);
    window->show_all();
    ASSERT_TRUE(wait_until([&] { return bar->get_mapped() && bar->search_button().get_mapped(); }));
    ASSERT_TRUE(bar->nodes().empty());

    ASSERT_TRUE(click(bar->search_button()));
    ASSERT_TRUE(wait_until([&] { return !bar->nodes().empty(); })) << "nothing found";
    const auto nodes = bar->nodes();
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].first, share::memo_bar::date_text(package.time));
    EXPECT_EQ(nodes[0].second, std::vector<std::string>{kPage});
    EXPECT_EQ(bar->note(), "");

    // A double click on the page opens it in a new tab, and nothing in the active one.
    // The page's row, once the tree has laid out its rows (32-pixel pictures, under the date).
    Gdk::Rectangle cell;
    ASSERT_TRUE(wait_until([&] {
        bar->tree().get_cell_area(Gtk::TreeModel::Path("0:0"), *bar->tree().get_column(0), cell);
        return cell.get_height() >= 32 && cell.get_y() >= 32;
    }));
    int x = 0, y = 0;
    int bin_x = 0, bin_y = 0;
    bar->tree().convert_bin_window_to_widget_coords(cell.get_x() + 10, cell.get_y() + cell.get_height() / 2, bin_x,
                                                     bin_y);
    screen_point(bar->tree(), bin_x, bin_y, x, y);
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click --repeat 2 --delay 40 1"));
    ASSERT_TRUE(wait_until([&] { return !host.opened.empty(); }));
    // Past the single click's wait, still only the new tab.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    wait_until([&] { return std::chrono::steady_clock::now() > end; }, std::chrono::seconds(2));
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], std::make_pair(kPage, true));

    // A search the server cannot answer keeps the pages found before and says it failed.
    testing_support::ClosedPort closed;
    host.move_to({"127.0.0.1", closed.port()});
    ASSERT_TRUE(click(bar->search_button()));
    ASSERT_TRUE(wait_until([&] { return !bar->note().empty(); }));
    EXPECT_EQ(bar->note(), "検索に失敗しました");
    EXPECT_EQ(bar->nodes(), nodes);
}

TEST_F(ShareWindowsGui, AMessageAnotherUserSentShowsInTheReceivedMessageWindow) {
    bool sent = false;
    bool answered = false;
    const auto alive = std::make_shared<const bool>(true);
    pelko::send_message(address(), {"alice", "bob", "hello bob"}, alive,
                        [&](bool ok) {
                            sent = ok;
                            answered = true;
                        });
    ASSERT_TRUE(wait_until([&] { return answered; }));
    ASSERT_TRUE(sent);
    answered = false;
    pelko::send_message(address(), {"carol", "bob", "later"}, alive, [&](bool) { answered = true; });
    ASSERT_TRUE(wait_until([&] { return answered; }));

    // Bob's browser: its share worker polls for his messages and the window shows them.
    pelko::ReceivedMessageWindow received([](const std::string&) {});
    std::unique_ptr<share::ShareWorker> worker;
    pelko::MainLoopPoster poster({[] {}, [&] { received.deliver(worker->mailbox().messages(), nullptr); }, [] {}, [] {}});
    share::ShareSettings settings;
    settings.server_address = "127.0.0.1";
    settings.server_port = server->port();
    settings.user_name = "bob";
    settings.check_time = 1;
    worker = std::make_unique<share::ShareWorker>(poster, settings);
    ASSERT_TRUE(worker->start());

    const bool shown =
        wait_until([&] { return received.get_visible() && received.pager().size() == 2; }, std::chrono::seconds(30));
    worker->stop();
    ASSERT_TRUE(shown);
    // The newest first; ">>" goes to the older one.
    EXPECT_EQ(received.pager().shown().sender, "carol");
    EXPECT_EQ(received.pager().shown().text, "later");
    EXPECT_FALSE(received.pager().can_go_newer());
    EXPECT_TRUE(received.pager().can_go_older());
    received.hide();
}

}  // namespace
