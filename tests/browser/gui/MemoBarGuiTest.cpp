// The memo bar's memo text search in the running application: the memos of the memo folder
// (indexed at start) and those another browser shared on a real vantord are listed together,
// each line with the matching part marked, and a double click on a line opens the page
// scrolled to that memo. A server from before memo text search is named as such instead of
// finding nothing.
#include <string>
#include <vector>

#include "FakeShareServer.h"
#include "MainWindowFixture.h"
#include "browser/ui/bars/MemoBar.h"
#include "browser/ui/dialogs/MemoSearchDialog.h"
#include "foundation/util/DisplayText.h"
#include "memo/TextBoxObject.h"
#include "server/VantordProcess.h"
#include "share/client/ShareClient.h"
#include "share/protocol/Replies.h"
#include "share/view/MemoBarTree.h"

using namespace std::chrono_literals;
using gui_testing::kLoadLimit;
using gui_testing::MainWindowGui;
using pelko::BrowserTab;

namespace {

const std::string kShared = "http://shared.test/notes";

std::unique_ptr<memo::TextBoxObject> text_box(const memo::Rect& rect, const std::string& utf8, const std::string& owner) {
    auto box = std::make_unique<memo::TextBoxObject>();
    box->set_rect(rect);
    box->text = tarn::stored_text(utf8);
    box->set_owner(tarn::stored_text(owner));
    return box;
}

class MemoBarGui : public MainWindowGui {
protected:
    // A page 6,000 pixels tall whose memo is a text box 4,000 pixels down.
    void write_long_page() {
        write_page("long.html", "<title>Long page</title>", "<div style=\"height:6000px\">top of the page</div>");
        testing_support::MainLoopStoreHost host;
        memo::LocalMemoStore store(data_dir() + "/memo", host);
        memo::MemoPackage* package = store.package_for(address_of("long.html"), true);
        ASSERT_NE(package, nullptr);
        package->add_object(text_box({40, 4000, 400, 4060}, "議事録\nＴＯＤＯ: 資料を送る", "山田"));
        package->time = memo::now() - 60;
        ASSERT_TRUE(store.save_all());
    }

    // Starts the application sharing with the server on that loopback port.
    void start_sharing_with(int port) {
        pelko::CommandLine options;
        options.server = "127.0.0.1";
        options.port = port;
        start(options);
    }

    // Shows the memo panel and answers the search dialog with a memo text search.
    pelko::MemoBar* search(const std::string& words, bool authors = false) {
        auto* bar = dynamic_cast<pelko::MemoBar*>(
            app_->main_window()->explorer_bar().panel_widget(pelko::ExplorerBar::Panel::Memo));
        if (bar == nullptr) return nullptr;
        if (!bar->get_mapped()) run("memo-panel");
        if (!wait_until([&] { return bar->get_mapped(); }, 10s)) return nullptr;
        sigc::connection answer = answer_next<pelko::MemoSearchDialog>(
            Gtk::RESPONSE_OK, [words, authors](pelko::MemoSearchDialog& dialog) {
                // Typing into the words' field chooses "メモの文字".
                std::function<void(Gtk::Widget&)> fill = [&](Gtk::Widget& widget) {
                    if (widget.get_name() == "memo-text") dynamic_cast<Gtk::Entry&>(widget).set_text(words);
                    if (widget.get_name() == "memo-authors") dynamic_cast<Gtk::CheckButton&>(widget).set_active(authors);
                    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
                        for (Gtk::Widget* child : container->get_children()) fill(*child);
                };
                fill(dialog);
            });
        bar->search_button().clicked();
        return bar;
    }

    // A double click on a row of the memo bar's tree, through the X server as a user makes it.
    bool double_click(pelko::MemoBar& bar, const Gtk::TreeModel::Path& path) {
        Gdk::Rectangle cell;
        if (!wait_until(
                [&] {
                    bar.tree().get_cell_area(path, *bar.tree().get_column(0), cell);
                    // Rows are laid out lazily: a row under others has its place once its y
                    // passes at least one row of the date's 32-pixel picture.
                    return cell.get_height() >= 16 && cell.get_y() >= 32;
                },
                10s))
            return false;
        int x = 0, y = 0, top_x = 0, top_y = 0, origin_x = 0, origin_y = 0;
        bar.tree().convert_bin_window_to_widget_coords(cell.get_x() + 20, cell.get_y() + cell.get_height() / 2, x, y);
        Gtk::Widget* top = bar.tree().get_toplevel();
        bar.tree().translate_coordinates(*top, x, y, top_x, top_y);
        top->get_window()->get_origin(origin_x, origin_y);
        x = origin_x + top_x;
        y = origin_y + top_y;
        return std::system(("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                            " click --repeat 2 --delay 40 1")
                               .c_str()) == 0;
    }
};

TEST_F(MemoBarGui, MemoTextFindsLocalAndSharedMemosAndADoubleClickScrollsToTheMemo) {
    write_long_page();
    testing_support::VantordProcess server(VANTORD_BINARY, dir.path() + "/server");
    ASSERT_GT(server.port(), 0);
    // Another browser shared a memo of another page.
    memo::MemoPackage shared;
    shared.address = kShared;
    shared.add_object(text_box({10, 10, 200, 40}, "todo on the server", "Ann"));
    ASSERT_TRUE(share::ShareClient("127.0.0.1", server.port()).commit(shared).success);

    start_sharing_with(server.port());
    pelko::MemoBar* bar = search("ToDo");
    ASSERT_NE(bar, nullptr);
    const std::string local = address_of("long.html");
    // The local pages come first, the server's join them: both, the newest first.
    ASSERT_TRUE(wait_until(
        [&] {
            const auto nodes = bar->nodes();
            return bar->note().empty() && nodes.size() == 1 && nodes[0].second.size() == 2;
        },
        20s))
        << "note: " << bar->note();
    EXPECT_EQ(bar->nodes()[0].second, (std::vector<std::string>{kShared, local}));
    const std::string mark = "<span background=\"#FFE866\" weight=\"bold\">";
    EXPECT_EQ(bar->lines(kShared), std::vector<std::string>{mark + "todo</span> on the server"});
    EXPECT_EQ(bar->lines(local), std::vector<std::string>{mark + "ＴＯＤＯ</span>: 資料を送る"});

    // A double click on the line opens the page in a new tab, scrolled to the memo.
    const std::size_t tabs = tab_count();
    const auto line = bar->line_path(local, 0);
    ASSERT_TRUE(line.has_value());
    ASSERT_TRUE(double_click(*bar, *line));
    ASSERT_TRUE(wait_until([&] { return tab_count() == tabs + 1 && shows(active(), local); }, kLoadLimit));
    BrowserTab* tab = active();
    double scrolled = 0;
    EXPECT_TRUE(wait_until(
        [&] {
            const std::string y = evaluate(tab, "window.scrollY");
            scrolled = y.empty() ? 0 : std::stod(y);
            return scrolled > 3000;
        },
        20s))
        << "scrolled to " << scrolled;
    EXPECT_LE(scrolled, 4000) << "the memo is in view, with what is above it";

    // Author names, when asked.
    bar = search("山田", true);
    const std::vector<std::string> author{"作者: " + mark + "山田</span>"};
    EXPECT_TRUE(wait_until([&] { return bar->note().empty() && bar->lines(local) == author; }, 20s))
        << bar->note();
    EXPECT_EQ(bar->nodes().at(0).second, std::vector<std::string>{local});
    // Nothing anywhere.
    bar = search("nothing like it");
    ASSERT_TRUE(wait_until([&] { return bar->note() == share::memo_bar::kNothingFound; }, 20s)) << bar->note();
    EXPECT_TRUE(bar->nodes().empty());
}

TEST_F(MemoBarGui, AServerWithoutMemoTextSearchIsNamedInsteadOfFindingNothing) {
    write_long_page();
    // A server from before memo text search: mode 4 is a mode it does not know, it finds nothing.
    testing_support::FakeShareServer old_server(
        [](tarn::Chunk&) { return testing_support::FakeShareServer::Answer{tarn::chunk_bytes(share::search_reply({}))}; });
    start_sharing_with(old_server.port());
    pelko::MemoBar* bar = search("議事録");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(wait_until([&] { return bar->note() == share::memo_bar::kNoTextSearch; }, 20s))
        << bar->note() << " pages " << bar->nodes().size();
    // The local memos are found all the same.
    EXPECT_EQ(bar->nodes().at(0).second, std::vector<std::string>{address_of("long.html")});
}

}  // namespace
