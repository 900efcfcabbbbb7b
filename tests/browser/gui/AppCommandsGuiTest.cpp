// The application's own commands in the running main window: the about box, the shipped help
// page, working offline (against a web server on 127.0.0.1) and the page's edit commands.
#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>

#include "LoopbackPageServer.h"
#include "MainWindowFixture.h"

using namespace std::chrono_literals;
using gui_testing::kLoadLimit;
using gui_testing::LoopbackPageServer;
using pelko::BrowserTab;

namespace {

class AppCommandsGui : public gui_testing::MainWindowGui {
protected:
    bool enabled(const char* action) { return app_->lookup_action(action)->get_enabled(); }

    // The document has finished loading and carries this title.
    static bool titled(BrowserTab* tab, const std::string& title) {
        return tab != nullptr && !tab->view().busy() && tab->view().title_utf8() == title;
    }

    // Opens an address in a new tab and waits until the tab's page carries `title`.
    BrowserTab* open_titled(const std::string& address, const std::string& title) {
        app_->OpenInNewTab(address);
        BrowserTab* tab = active();
        EXPECT_TRUE(wait_until([&] { return titled(tab, title); }, kLoadLimit)) << address;
        return tab;
    }
};

TEST_F(AppCommandsGui, TheAboutBoxOpensWithNameVersionAndLicencesAndCloses) {
    start();
    struct Seen {
        std::string name, version, licence;
    };
    std::optional<Seen> seen;
    // The box is modal: the action returns once this closes it.
    sigc::connection watch = Glib::signal_timeout().connect(
        [&] {
            for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
                auto* about = dynamic_cast<Gtk::AboutDialog*>(window);
                if (about == nullptr || !about->get_visible()) continue;
                seen = Seen{about->get_program_name(), about->get_version(), about->get_license()};
                about->response(Gtk::RESPONSE_CLOSE);
                return false;
            }
            return true;
        },
        20);
    run("about");
    watch.disconnect();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->name, "Pelko");
    EXPECT_FALSE(seen->version.empty());
    EXPECT_NE(seen->licence.find("WebKitGTK"), std::string::npos);
    EXPECT_NE(seen->licence.find("libpng"), std::string::npos);
    // Closed: no about box remains on screen.
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
        auto* about = dynamic_cast<Gtk::AboutDialog*>(window);
        EXPECT_TRUE(about == nullptr || !about->get_visible());
    }
}

TEST_F(AppCommandsGui, OnlineHelpOpensTheShippedPageInANewTab) {
    write_page("first.html", "<title>First</title>", "first");
    start();
    BrowserTab* first = open("first.html");
    run("online-help");
    const std::string help = Glib::filename_to_uri(std::string(PELKO_SOURCE_RESOURCES) + "/help/index.html");
    EXPECT_TRUE(wait_until([&] { return shows(active(), help) && titled(active(), "Pelko ヘルプ"); }, kLoadLimit));
    EXPECT_NE(active(), first);
    EXPECT_EQ(tab_count(), 2u);
}

TEST_F(AppCommandsGui, OfflineRefusesNetworkLoadsKeepsFilesAndOnlineLoadsAgain) {
    LoopbackPageServer server("<!DOCTYPE html><title>Served</title><p>served");
    // A local page whose picture would come from the network.
    write_page("local.html", "<title>Local</title>", "<img src=\"" + server.address("/picture.png") + "\">local");
    start();
    ASSERT_TRUE(wait_until([&] { return enabled("work-offline"); }, 20s));
    run("work-offline");
    EXPECT_TRUE(app_->main_window()->status_bar().shows_offline());

    const std::string address = server.address("/page.html");
    BrowserTab* refused = open_titled(address, "オフライン作業中");
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->view().location_utf8(), address);
    BrowserTab* local = open("local.html");
    ASSERT_NE(local, nullptr);
    // The title may come after the load has finished.
    EXPECT_TRUE(wait_until([&] { return titled(local, "Local"); }, kLoadLimit)) << local->view().title_utf8();
    EXPECT_EQ(server.requests(), 0);

    run("work-offline");
    EXPECT_FALSE(app_->main_window()->status_bar().shows_offline());
    // Going online reloads nothing by itself.
    EXPECT_EQ(refused->view().title_utf8(), "オフライン作業中");
    EXPECT_EQ(server.requests(), 0);
    BrowserTab* served = open_titled(address, "Served");
    ASSERT_NE(served, nullptr);
    EXPECT_EQ(served->view().location_utf8(), address);
    EXPECT_GE(server.requests(), 1);
}

TEST_F(AppCommandsGui, SelectAllAndCopyPutThePageTextOnTheClipboardInBrowseModeOnly) {
    write_page("text.html", "<title>Text</title>", "<p>Memo layer select all words</p>");
    start();
    BrowserTab* tab = open("text.html");
    ASSERT_NE(tab, nullptr);
    auto heading = [&] { return label_of(app_->menus()->edit_menu(), 0); };
    EXPECT_EQ(heading(), "ページの編集");

    // The page has the keyboard, as after a click into it.
    tab->view().widget().grab_focus();
    ASSERT_TRUE(enabled("select-all"));
    run("select-all");
    run("copy");
    // The clipboard answers later, on the main loop: one question at a time, and the answer
    // finds its place even after the test has gone.
    struct Answer {
        bool pending = false;
        std::string text;
    };
    auto answer = std::make_shared<Answer>();
    EXPECT_TRUE(wait_until(
        [&] {
            if (!answer->pending) {
                answer->pending = true;
                Gtk::Clipboard::get()->request_text([answer](const Glib::ustring& got) {
                    answer->text = got;
                    answer->pending = false;
                });
            }
            return answer->text.find("Memo layer select all words") != std::string::npos;
        },
        20s))
        << answer->text;

    // In a drawing mode the edit commands are the memos', which have no select all.
    run("mode", Glib::Variant<Glib::ustring>::create("freehand"));
    EXPECT_EQ(heading(), "メモの編集");
    EXPECT_FALSE(enabled("select-all"));
    run("mode", Glib::Variant<Glib::ustring>::create("browse"));
    EXPECT_EQ(heading(), "ページの編集");
    EXPECT_TRUE(enabled("select-all"));
}

}  // namespace
