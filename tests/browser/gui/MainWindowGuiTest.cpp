// The main window and its tabs in this process, on the test's display and session bus (CI
// runs the tests under xvfb-run and dbus-run-session): the application is started without
// its command line, driven through its operations and actions, and observed through its
// window, tabs and menus. Pages are files the tests write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "PelkoProcess.h"
#include "browser/app/AppFolders.h"
#include "browser/ui/PelkoApplication.h"
#include "foundation/util/ShiftJis.h"
#include "memo/LocalMemoStore.h"
#include "memo/PrimitiveObject.h"
#include "support/NullStoreHost.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using pelko::BrowserTab;
using pelko::PelkoApplication;

namespace {

constexpr auto kLoadLimit = 60s;  // a cold engine start on a loaded machine

class MainWindowGui : public ::testing::Test {
protected:
    void SetUp() override {
        if (!gui_testing::display_available()) GTEST_SKIP() << "no display";
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        std::filesystem::create_directories(data_dir() + "/memo");
    }

    void TearDown() override {
        if (!app_) return;
        app_->close_main_window();
        wait_until([&] { return app_->main_window() == nullptr || !app_->main_window()->get_visible(); }, 30s);
        // The engine's clearing at exit ends in a moment; let it.
        for (int i = 0; i < 20; ++i) Glib::MainContext::get_default()->iteration(false);
    }

    std::string data_dir() const { return dir.path() + "/data"; }
    std::string address_of(const std::string& name) const { return "file://" + dir.file(name); }

    void write_page(const std::string& name, const std::string& head, const std::string& body) {
        testing_support::write_file_bytes(dir.file(name), "<!DOCTYPE html><html><head><meta charset=\"utf-8\">" + head +
                                                              "</head><body>" + body + "</body></html>");
    }

    // A package for the page holding one rectangle, recorded at that page width.
    void store_memo(const std::string& address, std::int32_t page_width) {
        testing_support::NullStoreHost host;
        memo::LocalMemoStore store(data_dir() + "/memo", host);
        memo::MemoPackage* package = store.package_for(address, true);
        ASSERT_NE(package, nullptr);
        package->page_width = page_width;
        package->text_size = 2;
        auto shape = std::make_unique<memo::PrimitiveObject>();
        shape->set_rect({10, 10, 60, 60});
        package->add_object(std::move(shape));
        store.save_all();
    }

    void start() {
        pelko::AppFolders folders;
        folders.data = data_dir();
        folders.data_overridden = true;
        folders.temp = data_dir() + "/TEMP";
        folders.favorites = data_dir() + "/Favorites";
        folders.program = PELKO_SOURCE_RESOURCES;
        folders.web_extensions = PELKO_WEB_EXTENSIONS;
        app_ = PelkoApplication::create(folders, pelko::CommandLine{});
        // Registering starts the application as a first start would, without a document.
        EXPECT_TRUE(app_->register_application());
        EXPECT_NE(app_->main_window(), nullptr);
    }

    // Runs the main loop until `done` holds or the limit passes.
    static bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
        auto context = Glib::MainContext::get_default();
        // A timer wakes the loop, so the limit is seen even when nothing else happens.
        sigc::connection tick = Glib::signal_timeout().connect([] { return true; }, 20);
        const auto end = std::chrono::steady_clock::now() + limit;
        bool result = done();
        while (!result && std::chrono::steady_clock::now() < end) {
            context->iteration(true);
            result = done();
        }
        tick.disconnect();
        return result;
    }

    BrowserTab* active() { return app_->ActiveTab(); }
    std::size_t tab_count() { return app_->main_window()->tabs().size(); }

    // The tab shows the page (it committed and finished loading).
    static bool shows(BrowserTab* tab, const std::string& address) {
        return tab != nullptr && tab->view().location_utf8() == address && !tab->view().busy();
    }

    BrowserTab* open(const std::string& name) {
        app_->OpenInNewTab(address_of(name));
        BrowserTab* tab = active();
        EXPECT_TRUE(wait_until([&] { return shows(tab, address_of(name)); }, kLoadLimit)) << name;
        return tab;
    }

    void run(const char* action) { app_->activate_action(action); }
    void run(const char* action, const Glib::VariantBase& parameter) { app_->activate_action(action, parameter); }

    static std::string label_of(const Glib::RefPtr<Gio::MenuModel>& menu, int index) {
        Glib::VariantBase label = menu->get_item_attribute(index, Gio::MENU_ATTRIBUTE_LABEL, Glib::VARIANT_TYPE_STRING);
        return label.gobj() ? Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get() : "";
    }

    testing_support::TempDir dir;
    Glib::RefPtr<PelkoApplication> app_;
};

TEST_F(MainWindowGui, ANavigationLockedTabOpensItsLinksInNewTabsAndStays) {
    write_page("locked.html", "<title>Locked</title>", "<a id=\"link\" href=\"target.html\">go</a>");
    write_page("target.html", "<title>Target</title>", "target");
    start();
    BrowserTab* locked = open("locked.html");
    ASSERT_NE(locked, nullptr);
    run("navigation-lock");
    EXPECT_TRUE(locked->navigation_lock());

    webkit_web_view_evaluate_javascript(locked->view().native(), "document.getElementById('link').click()", -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab_count() == 2 && shows(active(), address_of("target.html")); }, kLoadLimit));
    EXPECT_EQ(locked->view().location_utf8(), address_of("locked.html"));
    // The lock image takes the page icon's place in the strip.
    EXPECT_TRUE(app_->main_window()->tab_strip().entries()[0].locked);

    // A reload of the locked tab stays in it.
    app_->main_window()->activate_tab(locked);
    locked->refresh(false);
    EXPECT_TRUE(wait_until([&] { return locked->view().busy(); }, 10s) || !locked->view().busy());
    EXPECT_TRUE(wait_until([&] { return shows(locked, address_of("locked.html")); }, kLoadLimit));
    EXPECT_EQ(tab_count(), 2u);
}

TEST_F(MainWindowGui, AnAutomaticReloadOfOneSecondReloadsThePage) {
    // Each load of the page writes a new number into its title.
    write_page("counter.html", "<script>document.title = 'load ' + performance.timeOrigin;</script>", "counter");
    start();
    BrowserTab* tab = open("counter.html");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab->view().title_utf8().starts_with("load "); }, kLoadLimit));
    std::vector<std::string> titles{tab->view().title_utf8()};
    run("reload-interval", Glib::Variant<gint32>::create(1));
    EXPECT_EQ(tab->reload_interval(), 1);
    EXPECT_TRUE(wait_until(
        [&] {
            const std::string title = tab->view().title_utf8();
            if (title != titles.back() && title.starts_with("load ")) titles.push_back(title);
            return titles.size() >= 3;
        },
        kLoadLimit));
    EXPECT_GE(tab->automatic_reloads(), 2u);
    run("reload-interval", Glib::Variant<gint32>::create(0));
    EXPECT_EQ(tab->reload_interval(), 0);
    const std::uint64_t reloads = tab->automatic_reloads();
    wait_until([] { return false; }, 2s);  // two intervals that should pass without a reload
    EXPECT_EQ(tab->automatic_reloads(), reloads);
}

TEST_F(MainWindowGui, TheTextSizeQuestionAnsweredNoChangesNothing) {
    write_page("memo.html", "<title>Memo</title>", "a page with a memo");
    store_memo(address_of("memo.html"), 0);
    start();
    int asked = 0;
    app_->set_yes_no_asker([&](const std::string&) {
        ++asked;
        return false;
    });
    BrowserTab* tab = open("memo.html");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab->layer().PageHasMemos(); }, kLoadLimit));
    const int zoom = tab->TextSize();
    const int setting = app_->settings().font_size;
    run("text-size", Glib::Variant<gint32>::create(zoom == 0 ? 4 : 0));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tab->TextSize(), zoom);
    EXPECT_EQ(app_->settings().font_size, setting);
}

TEST_F(MainWindowGui, AWidthLockedPageScrollsSideways) {
    write_page("wide.html", "<title>Wide</title>", "a page drawn 3000 pixels wide");
    store_memo(address_of("wide.html"), 3000);
    start();
    BrowserTab* tab = open("wide.html");
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(wait_until([&] { return tab->locked_width() == 3000 && tab->scrolls_sideways(); }, kLoadLimit));
}

TEST_F(MainWindowGui, ATitleShiftJisCannotHoldShowsWholeInItsTabAndCaption) {
    const std::string title = "日本語 한국어 😀";
    write_page("title.html", "<title>" + title + "</title>", "title");
    start();
    BrowserTab* tab = open("title.html");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab->view().title_utf8() == title; }, kLoadLimit));
    wait_until([] { return false; }, 0s);
    ASSERT_EQ(app_->main_window()->tab_strip().entries().size(), 1u);
    EXPECT_EQ(app_->main_window()->tab_strip().entries()[0].title, title);
    EXPECT_EQ(app_->main_window()->get_title(), title + " - Pelko");
    EXPECT_EQ(label_of(app_->menus()->tabs_section(), 0), title);
}

TEST_F(MainWindowGui, AClosedTabComesFirstInRecentlyClosedPages) {
    const std::string title = "閉じるページ 😀";
    write_page("closed.html", "<title>" + title + "</title>", "closed");
    write_page("other.html", "<title>Other</title>", "other");
    start();
    BrowserTab* closed = open("closed.html");
    open("other.html");
    ASSERT_NE(closed, nullptr);
    app_->CloseTab(*closed);
    EXPECT_EQ(tab_count(), 1u);
    ASSERT_GE(app_->menus()->closed_section()->get_n_items(), 1);
    EXPECT_EQ(label_of(app_->menus()->closed_section(), 0), title);
    ASSERT_FALSE(app_->settings().closed_tabs.empty());
    EXPECT_EQ(app_->settings().closed_tabs[0].url, tarn::to_sjis(address_of("closed.html")));

    run("reopen-last-closed");
    EXPECT_TRUE(wait_until([&] { return shows(active(), address_of("closed.html")); }, kLoadLimit));
    EXPECT_EQ(tab_count(), 2u);
}

TEST_F(MainWindowGui, BackAndForwardMenusListTheVisitedTitles) {
    for (const char* name : {"one", "two", "three"})
        write_page(std::string(name) + ".html", std::string("<title>Page ") + name + "</title>", name);
    start();
    BrowserTab* tab = open("one.html");
    ASSERT_NE(tab, nullptr);
    for (const char* name : {"two.html", "three.html"}) {
        tab->navigate(tarn::to_sjis(address_of(name)));
        ASSERT_TRUE(wait_until([&] { return shows(tab, address_of(name)); }, kLoadLimit)) << name;
    }
    auto& bar = app_->main_window()->navigation_bar();
    ASSERT_TRUE(wait_until([&] { return bar.travel_menu(true) && bar.travel_menu(true)->get_n_items() == 2; }, 10s));
    EXPECT_EQ(label_of(bar.travel_menu(true), 0), "Page two");
    EXPECT_EQ(label_of(bar.travel_menu(true), 1), "Page one");
    EXPECT_FALSE(bar.travel_menu(false));

    run("go-back-to", Glib::Variant<gint32>::create(1));
    ASSERT_TRUE(wait_until([&] { return shows(tab, address_of("one.html")); }, kLoadLimit));
    ASSERT_TRUE(wait_until([&] { return bar.travel_menu(false) && bar.travel_menu(false)->get_n_items() == 2; }, 10s));
    EXPECT_EQ(label_of(bar.travel_menu(false), 0), "Page two");
    EXPECT_EQ(label_of(bar.travel_menu(false), 1), "Page three");
}

TEST_F(MainWindowGui, ALinkOpenedAsANewWindowFromTheSecondOfFiveTabsIsTheThird) {
    write_page("plain.html", "<title>Plain</title>", "plain");
    write_page("opener.html", "<title>Opener</title>", "<a id=\"link\" href=\"plain.html\" target=\"_blank\">new</a>");
    start();
    BrowserTab* second = nullptr;
    for (int i = 0; i < 5; ++i) {
        BrowserTab* tab = open(i == 1 ? "opener.html" : "plain.html");
        if (i == 1) second = tab;
    }
    ASSERT_NE(second, nullptr);
    app_->main_window()->activate_tab(second);
    webkit_web_view_evaluate_javascript(second->view().native(), "document.getElementById('link').click()", -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab_count() == 6; }, kLoadLimit));
    const auto tabs = app_->main_window()->tabs();
    EXPECT_EQ(tabs[1], second);
    EXPECT_EQ(tabs[2], active());
    // The tabs are saved in the order they were last in front.
    EXPECT_EQ(app_->main_window()->tabs_by_activation()[1], second);
}

}  // namespace
