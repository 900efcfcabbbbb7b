// The main window's tabs and menus: navigation lock, reloads, text size, width lock, titles,
// closed pages, travel menus, new windows, the floating draw bar.
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "browser/input/TabFunction.h"
#include "browser/ui/places/PlaceQuestions.h"
#include "foundation/util/ShiftJis.h"

using namespace std::chrono_literals;
using gui_testing::kLoadLimit;
using gui_testing::MainWindowGui;
using pelko::BrowserTab;

namespace {

TEST_F(MainWindowGui, ANavigationLockedTabOpensItsLinksInNewTabsAndStays) {
    write_page("locked.html", "<title>Locked</title>", "<a id=\"link\" href=\"target.html\">go</a>");
    write_page("target.html", "<title>Target</title>", "target");
    start();
    BrowserTab* locked = open("locked.html");
    ASSERT_NE(locked, nullptr);
    run("navigation-lock");
    EXPECT_TRUE(locked->navigation_lock());

    // The click is fired without a callback, so its effect is only observed through the wait that
    // follows: a second tab showing the target while the locked tab keeps its own address.
    webkit_web_view_evaluate_javascript(locked->view().native(), "document.getElementById('link').click()", -1,
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab_count() == 2 && shows(active(), address_of("target.html")); }, kLoadLimit));
    EXPECT_EQ(locked->view().location_utf8(), address_of("locked.html"));
    // The lock image takes the page icon's place in the strip.
    EXPECT_TRUE(app_->main_window()->tab_strip().entries()[0].locked);

    // A reload of the locked tab stays in it.
    app_->main_window()->activate_tab(locked);
    locked->refresh(false);
    // Either the reload is seen starting within ten seconds, or the tab is already idle; a file
    // load can begin and end between two loop iterations and never be seen busy.
    EXPECT_TRUE(wait_until([&] { return locked->view().busy(); }, 10s) || !locked->view().busy());
    EXPECT_TRUE(wait_until([&] { return shows(locked, address_of("locked.html")); }, kLoadLimit));
    // Still two tabs: the reload stayed in the locked tab and opened no third.
    EXPECT_EQ(tab_count(), 2u);
}

TEST_F(MainWindowGui, AnAutomaticReloadOfOneSecondReloadsThePage) {
    // Each load of the page writes a new number into its title.
    write_page("counter.html", "<script>document.title = 'load ' + performance.timeOrigin;</script>", "counter");
    start();
    BrowserTab* tab = open("counter.html");
    ASSERT_NE(tab, nullptr);
    // The first title is recorded only after the script has set it, so the first entry in titles
    // is a real load's number.
    ASSERT_TRUE(wait_until([&] { return tab->view().title_utf8().starts_with("load "); }, kLoadLimit));
    std::vector<std::string> titles{tab->view().title_utf8()};
    run("reload-interval", Glib::Variant<gint32>::create(1));
    EXPECT_EQ(tab->reload_interval(), 1);
    EXPECT_TRUE(wait_until(
        [&] {
            const std::string title = tab->view().title_utf8();
            // A title is added only when it differs from the last one added. Three entries, e.g.
            // load A, then B, then C, mean the page loaded twice more after the interval was set.
            if (title != titles.back() && title.starts_with("load ")) titles.push_back(title);
            return titles.size() >= 3;
        },
        kLoadLimit));
    // The two new titles can only come from the interval, so the tab's count of automatic reloads
    // must be at least two.
    EXPECT_GE(tab->automatic_reloads(), 2u);
    run("reload-interval", Glib::Variant<gint32>::create(0));
    EXPECT_EQ(tab->reload_interval(), 0);
    const std::uint64_t reloads = tab->automatic_reloads();
    wait_until([] { return false; }, 2s);  // two intervals that should pass without a reload
    // The count taken just after setting the interval to 0 must not move during the two idle
    // seconds.
    EXPECT_EQ(tab->automatic_reloads(), reloads);
}

TEST_F(MainWindowGui, TheTextSizeQuestionAnsweredNoChangesNothing) {
    write_page("memo.html", "<title>Memo</title>", "a page with a memo");
    // A memo with page width 0 and text size 2 gives the page memos, so a text size change asks
    // the yes/no question.
    store_memo(address_of("memo.html"), 0);
    start();
    int asked = 0;
    // The asker stands in for the application's yes/no question: it counts the calls and always
    // answers no.
    app_->set_yes_no_asker([&](const std::string&) {
        ++asked;
        return false;
    });
    BrowserTab* tab = open("memo.html");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab->layer().PageHasMemos(); }, kLoadLimit));
    const int zoom = tab->TextSize();
    const int setting = app_->settings().font_size;
    // Asks for a size that differs from the current one, 4 or 0 when the tab is already at 0, so
    // the action would change something.
    run("text-size", Glib::Variant<gint32>::create(zoom == 0 ? 4 : 0));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tab->TextSize(), zoom);
    // Answering no leaves both the tab's size and the saved setting for new tabs as they were.
    EXPECT_EQ(app_->settings().font_size, setting);
}

TEST_F(MainWindowGui, TheTextSizeQuestionAnsweredYesKeepsTheNewSizeThroughTheReload) {
    write_page("memo.html", "<title>Memo</title>", "a page with a memo");
    store_memo(address_of("memo.html"), 0);
    start();
    app_->set_yes_no_asker([](const std::string&) { return true; });
    BrowserTab* tab = open("memo.html");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab->layer().PageHasMemos(); }, kLoadLimit));
    // Likewise a size other than the current one: 0 when the tab is at 4, otherwise 4.
    const int wanted = tab->TextSize() == 4 ? 0 : 4;
    run("text-size", Glib::Variant<gint32>::create(wanted));
    // The page loads again at the new size, and the memos' recorded size no longer undoes it.
    ASSERT_TRUE(wait_until([&] { return shows(tab, address_of("memo.html")); }, kLoadLimit));
    // One more second of the loop gives a late size change from the reloaded memos time to appear
    // before the size is checked.
    wait_until([] { return false; }, 1s);
    EXPECT_EQ(tab->TextSize(), wanted);
    EXPECT_EQ(app_->settings().font_size, wanted) << "the next new tab takes the size";
    // The action's state is what the menu's check mark follows, so it must hold the new size as
    // well.
    const Glib::VariantBase state = app_->lookup_action("text-size")->get_state_variant();
    EXPECT_EQ(Glib::VariantBase::cast_dynamic<Glib::Variant<gint32>>(state).get(), wanted) << "the menu's check";
}

TEST_F(MainWindowGui, TheWidthPaneAnsweredYesLaysThePageOutAtTheTabsWidth) {
    write_page("wide.html", "<title>Wide</title>", "a page drawn 3000 pixels wide");
    // The memo is recorded at width 3000, and the tab locks the page to that width when it opens.
    store_memo(address_of("wide.html"), 3000);
    start();
    app_->set_yes_no_asker([](const std::string&) { return true; });
    BrowserTab* tab = open("wide.html");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab->locked_width() == 3000; }, kLoadLimit));
    // Emits the page-width pane's click signal directly, as a user's click on that pane would; the
    // asker set above answers yes.
    app_->main_window()->status_bar().signal_pane_clicked().emit(pelko::StatusBar::Pane::PageWidth);
    const std::int32_t width = tab->visible_width();
    // A visible width under 3000 is needed for the change of lock to be observable.
    ASSERT_LT(width, 3000);
    // After the yes, the lock moves to the tab's visible width and the page no longer needs
    // sideways scrolling.
    EXPECT_TRUE(wait_until([&] { return tab->locked_width() == width && !tab->scrolls_sideways(); }, kLoadLimit));
    const std::vector<memo::MemoPackage*> packages = tab->layer().CollectPackages();
    ASSERT_EQ(packages.size(), 1u);
    // The single memo package is rewritten to the new width, so its objects are placed for the new
    // layout.
    EXPECT_EQ(packages[0]->page_width, width) << "the page's memos belong to the new width";
}

TEST_F(MainWindowGui, StopIsEnabledOnlyWhileTheActiveTabLoads) {
    write_page("done.html", "<title>Done</title>", "a page that has loaded");
    start();
    BrowserTab* tab = open("done.html");
    ASSERT_NE(tab, nullptr);
    // The load limit is given for Stop to turn off, not an immediate check, even though open()
    // already waited for the load to end.
    EXPECT_TRUE(wait_until([&] { return !app_->lookup_action("stop")->get_enabled(); }, kLoadLimit))
        << "Stop stays enabled after the page has loaded";
    // A refresh of the loaded page; the wait then needs both the load to end and Stop to turn off
    // again.
    run("refresh");
    EXPECT_TRUE(wait_until([&] { return !tab->view().busy() && !app_->lookup_action("stop")->get_enabled(); },
                           kLoadLimit));
}

// Every label of a menu model and its sections and submenus.
void collect_labels(const Glib::RefPtr<Gio::MenuModel>& menu, std::vector<std::string>& labels) {
    // Items are walked in order. Each item's own label is appended before its section and then its
    // submenu are walked, so labels come out depth first.
    for (int i = 0; i < menu->get_n_items(); ++i) {
        Glib::VariantBase label = menu->get_item_attribute(i, Gio::MENU_ATTRIBUTE_LABEL, Glib::VARIANT_TYPE_STRING);
        // label.gobj() is null when the item has no string label, and such an item adds nothing.
        if (label.gobj()) labels.push_back(Glib::VariantBase::cast_dynamic<Glib::Variant<Glib::ustring>>(label).get());
        for (Gio::MenuLink link : {Gio::MENU_LINK_SECTION, Gio::MENU_LINK_SUBMENU})
            if (Glib::RefPtr<Gio::MenuModel> inner = menu->get_item_link(i, link)) collect_labels(inner, labels);
    }
}

TEST_F(MainWindowGui, NoMenuLabelCarriesItsKeyInItsText) {
    start();
    std::vector<std::string> labels;
    collect_labels(app_->menus()->menu_bar(), labels);
    // More than fifty labels shows the walk went into sections and submenus, so an empty or
    // shallow walk cannot pass the check below vacuously.
    ASSERT_GT(labels.size(), 50u);
    for (const std::string& label : labels)
        EXPECT_EQ(label.find('\t'), std::string::npos) << label << ": the key belongs in the accelerator column";
}

// Gestures and keys run the menu's command of their function: a function naming an action the
// application does not have would do nothing when the user's gesture is recognised.
TEST_F(MainWindowGui, EveryTabFunctionRunsAnActionOfTheApplication) {
    start();
    // Each id from 0 up to kTabFunctionCount is checked. The result of tab_function_of is
    // dereferenced directly, so every id in that range must name a function.
    for (std::int32_t id = 0; id < pelko::kTabFunctionCount; ++id) {
        const pelko::TabFunction function = *pelko::tab_function_of(id);
        const std::string action(pelko::tab_function_action(function));
        EXPECT_TRUE(app_->has_action(action)) << id << " " << action;
    }
}

TEST_F(MainWindowGui, AWidthLockedPageScrollsSideways) {
    write_page("wide.html", "<title>Wide</title>", "a page drawn 3000 pixels wide");
    store_memo(address_of("wide.html"), 3000);
    start();
    BrowserTab* tab = open("wide.html");
    ASSERT_NE(tab, nullptr);
    // Opening the page locks it to the memo's 3000-pixel width, so the tab must scroll sideways to
    // show it.
    EXPECT_TRUE(wait_until([&] { return tab->locked_width() == 3000 && tab->scrolls_sideways(); }, kLoadLimit));
}

TEST_F(MainWindowGui, ATitleShiftJisCannotHoldShowsWholeInItsTabAndCaption) {
    // Japanese, Korean and an emoji: the Korean and the emoji are outside Shift JIS, so a title
    // shown through Shift JIS would lose them.
    const std::string title = "日本語 한국어 😀";
    write_page("title.html", "<title>" + title + "</title>", "title");
    start();
    BrowserTab* tab = open("title.html");
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(wait_until([&] { return tab->view().title_utf8() == title; }, kLoadLimit));
    wait_until([] { return false; }, 0s);
    ASSERT_EQ(app_->main_window()->tab_strip().entries().size(), 1u);
    // The tab strip's only entry, the window caption with its " - Pelko" suffix, and the first
    // item of the menu's tabs section all carry the full title.
    EXPECT_EQ(app_->main_window()->tab_strip().entries()[0].title, title);
    EXPECT_EQ(app_->main_window()->get_title(), title + " - Pelko");
    EXPECT_EQ(label_of(app_->menus()->tabs_section(), 0), title);
}

// A tab is listed in the tab menu before its page has a title or an address.
TEST_F(MainWindowGui, NoGtkCriticalAtTheStartOrWhenTabsOpen) {
    // An empty head gives the page no title at all.
    write_page("untitled.html", "", "untitled");
    std::vector<std::string> criticals;
    // Catches criticals in the Gtk log domain, fatal and recursive ones included, and stores each
    // message in the vector passed as user data.
    const guint handler = g_log_set_handler(
        "Gtk", static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
        [](const gchar*, GLogLevelFlags, const gchar* message, gpointer list) {
            static_cast<std::vector<std::string>*>(list)->push_back(message);
        },
        &criticals);
    start();
    open("untitled.html");
    open("untitled.html");
    // Removed while the vector still exists, since the handler holds its address.
    g_log_remove_handler("Gtk", handler);
    EXPECT_EQ(tab_count(), 2u);
    EXPECT_EQ(criticals, std::vector<std::string>{});
}

TEST_F(MainWindowGui, AClosedTabComesFirstInRecentlyClosedPages) {
    const std::string title = "閉じるページ 😀";
    write_page("closed.html", "<title>" + title + "</title>", "closed");
    write_page("other.html", "<title>Other</title>", "other");
    start();
    BrowserTab* closed = open("closed.html");
    open("other.html");
    ASSERT_NE(closed, nullptr);
    // Closing takes effect at once: the tab count, the closed section and the settings are checked
    // without running the loop.
    app_->CloseTab(*closed);
    EXPECT_EQ(tab_count(), 1u);
    ASSERT_GE(app_->menus()->closed_section()->get_n_items(), 1);
    EXPECT_EQ(label_of(app_->menus()->closed_section(), 0), title);
    ASSERT_FALSE(app_->settings().closed_tabs.empty());
    // The settings keep closed pages' addresses in Shift JIS, so the expected address is converted
    // the same way before comparing.
    EXPECT_EQ(app_->settings().closed_tabs[0].url, tarn::to_sjis(address_of("closed.html")));

    // Reopening gives back a second tab showing the closed page.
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
        // navigate takes a Shift JIS address. Each step waits until the page shows, so the history
        // gains one entry per page.
        tab->navigate(tarn::to_sjis(address_of(name)));
        ASSERT_TRUE(wait_until([&] { return shows(tab, address_of(name)); }, kLoadLimit)) << name;
    }
    auto& bar = app_->main_window()->navigation_bar();
    // The navigation bar builds the back menu some time after the load ends. Its two entries are
    // the earlier pages, the nearest first.
    ASSERT_TRUE(wait_until([&] { return bar.travel_menu(true) && bar.travel_menu(true)->get_n_items() == 2; }, 10s));
    EXPECT_EQ(label_of(bar.travel_menu(true), 0), "Page two");
    EXPECT_EQ(label_of(bar.travel_menu(true), 1), "Page one");
    // At the end of the history there is no forward menu at all, rather than an empty one.
    EXPECT_FALSE(bar.travel_menu(false));

    // The parameter indexes the back menu from 0, so 1 is its second line, Page one, two steps
    // back.
    run("go-back-to", Glib::Variant<gint32>::create(1));
    ASSERT_TRUE(wait_until([&] { return shows(tab, address_of("one.html")); }, kLoadLimit));
    // From Page one the forward menu lists two and then three, the nearest first.
    ASSERT_TRUE(wait_until([&] { return bar.travel_menu(false) && bar.travel_menu(false)->get_n_items() == 2; }, 10s));
    EXPECT_EQ(label_of(bar.travel_menu(false), 0), "Page two");
    EXPECT_EQ(label_of(bar.travel_menu(false), 1), "Page three");
}

TEST_F(MainWindowGui, ALinkOpenedAsANewWindowFromTheSecondOfFiveTabsIsTheThird) {
    write_page("plain.html", "<title>Plain</title>", "plain");
    write_page("opener.html", "<title>Opener</title>", "<a id=\"link\" href=\"plain.html\" target=\"_blank\">new</a>");
    start();
    BrowserTab* second = nullptr;
    // Tabs 0, 2, 3 and 4 show the plain page; tab 1, the second opened, holds the link with target
    // _blank.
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
    // The new tab is placed right after its opener, at index 2, and becomes the active one, while
    // the opener stays at index 1.
    EXPECT_EQ(tabs[1], second);
    EXPECT_EQ(tabs[2], active());
    // The tabs are saved in the order they were last in front.
    EXPECT_EQ(app_->main_window()->tabs_by_activation()[1], second);
}

TEST_F(MainWindowGui, TheAddressBarFollowsTheActiveTabAndOpensWhatIsTypedInIt) {
    for (const char* name : {"one", "two", "three"})
        write_page(std::string(name) + ".html", std::string("<title>") + name + "</title>", name);
    start();
    pelko::AddressBar& bar = app_->places()->address_bar();
    ASSERT_TRUE(bar.is_ancestor(*app_->main_window())) << "the bar sits in the window";
    ASSERT_TRUE(app_->places()->link_bar().is_ancestor(*app_->main_window()));
    BrowserTab* one = open("one.html");
    open("two.html");
    // The bar shows the address of whichever tab is active; two.html was opened last.
    EXPECT_EQ(bar.entry().get_text().raw(), address_of("two.html"));
    app_->main_window()->activate_tab(one);
    EXPECT_EQ(bar.entry().get_text().raw(), address_of("one.html"));

    bar.entry().set_text(address_of("three.html"));
    // The address is submitted with false; the checks show it loads into the active tab and opens
    // no new tab.
    bar.SubmitAddress(bar.entry().get_text(), false);
    EXPECT_TRUE(wait_until([&] { return shows(one, address_of("three.html")); }, kLoadLimit));
    EXPECT_EQ(active(), one);
    EXPECT_EQ(tab_count(), 2u);
    EXPECT_EQ(bar.entry().get_text().raw(), address_of("three.html"));

    // Closing the front tab brings the other one to the front, address and caption too.
    run("close-tab");
    // After close-tab, the one tab left is the first in the strip and is the active one.
    EXPECT_EQ(active(), app_->main_window()->tabs().at(0));
    EXPECT_EQ(bar.entry().get_text().raw(), address_of("two.html"));
    EXPECT_EQ(app_->main_window()->get_title(), "two - Pelko");
    // With no tab left the box empties.
    run("close-all");
    EXPECT_EQ(tab_count(), 0u);
    // With no tabs, the address bar is emptied rather than keeping the last address.
    EXPECT_EQ(bar.entry().get_text().raw(), "");
}

TEST_F(MainWindowGui, APageAddedToFavoritesIsInTheMenuWhenItOpensAndInThePanel) {
    write_page("liked.html", "<title>Liked page</title>", "liked");
    start();
    BrowserTab* tab = open("liked.html");
    ASSERT_TRUE(wait_until([&] { return tab->view().title_utf8() == "Liked page"; }, kLoadLimit));
    Gtk::MenuItem* item = app_->main_window()->menu_bar_item(pelko::MenuBarModel::kFavoritesMenu);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->get_submenu(), nullptr);
    Gtk::Menu& menu = *item->get_submenu();
    // Whole before it first opens, and opening leaves its items in place: items taken out and
    // put back while the menu popped up left it a sliver with scroll arrows.
    std::vector<std::string> expected = labels_of(menu);
    // The menu ends with an item whose label is empty, such as a separator, followed by the Links
    // folder.
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(expected.end() - 2, expected.end()), (std::vector<std::string>{"", "Links"}))
        << "the links folder only";
    const std::vector<Gtk::Widget*> items = menu.get_children();
    // select() pops the submenu up as hovering would; the children must be the same widgets
    // afterwards, not rebuilt ones.
    item->select();
    EXPECT_EQ(menu.get_children(), items) << "an unchanged folder keeps its items";
    item->deselect();

    // "お気に入りに追加" asks for the name; the user keeps the title.
    sigc::connection answer = answer_next<pelko::NameDialog>(Gtk::RESPONSE_OK);
    run("add-favorite");
    answer.disconnect();
    // The favorite is saved as a .url file named after the page title, in the Favorites folder
    // given to the application in start().
    EXPECT_TRUE(std::filesystem::exists(data_dir() + "/Favorites/Liked page.url"));

    expected.push_back("Liked page");
    // The new favorite is appended after the Links folder, and already shows before the menu opens
    // again.
    EXPECT_EQ(labels_of(menu), expected) << "in the menu before it opens again";
    item->select();
    EXPECT_EQ(labels_of(menu), expected);
    item->deselect();

    app_->main_window()->show_explorer(std::nullopt);
    run("favorites-panel");
    pelko::FavoritesPanel& panel = app_->places()->favorites_panel();
    EXPECT_TRUE(panel.is_ancestor(app_->main_window()->explorer_bar()));
    EXPECT_TRUE(panel.get_mapped());
    // The panel lists the Links folder, marked by its trailing slash, before the page.
    EXPECT_EQ(panel.shown(), (std::vector<std::string>{"Links/", "Liked page"}));
    run("favorites-panel");
    // A second run of the same action toggles the panel off.
    EXPECT_FALSE(panel.get_mapped()) << "its command again hides the bar";
}

TEST_F(MainWindowGui, AVisitedPageIsInTheHistoryPanelAndAClosedOneReopensFromTheMenu) {
    write_page("seen.html", "<title>Seen</title>", "seen");
    write_page("other.html", "<title>Other</title>", "other");
    start();
    BrowserTab* seen = open("seen.html");
    open("other.html");
    run("history-panel");
    pelko::HistoryPanel& panel = app_->places()->history_panel();
    EXPECT_TRUE(panel.get_mapped());
    // Both visits fall on the same day, so the panel has one group holding both addresses in visit
    // order.
    ASSERT_EQ(panel.shown().size(), 1u) << "one day";
    EXPECT_EQ(panel.shown()[0].second, (std::vector<std::string>{address_of("seen.html"), address_of("other.html")}));

    // One list of closed pages: the menu, the action and the privacy clearing share it.
    ASSERT_NE(seen, nullptr);
    app_->CloseTab(*seen);
    EXPECT_TRUE(app_->has_action("reopen-last-closed"));
    EXPECT_TRUE(app_->get_action_enabled("reopen-last-closed"));
    // Index 0 of reopen-closed is the most recently closed page.
    run("reopen-closed", Glib::Variant<gint32>::create(0));
    EXPECT_TRUE(wait_until([&] { return shows(active(), address_of("seen.html")); }, kLoadLimit));
    EXPECT_EQ(app_->places()->closed_pages().entries().size(), 1u) << "reopening keeps the entry";
    app_->ClearClosedPages();
    // Clearing empties the menu's closed section and disables the reopen action, since both read
    // that one list.
    EXPECT_EQ(app_->menus()->closed_section()->get_n_items(), 0);
    EXPECT_FALSE(app_->get_action_enabled("reopen-last-closed"));
}

// The draw bar floats in a window of its own and docks again, by its toggle or by closing
// that window; hiding the bar hides its window.
TEST_F(MainWindowGui, TheDrawBarFloatsInAWindowOfItsOwnAndDocksAgain) {
    start();
    pelko::MainWindow& window = *app_->main_window();
    Gtk::Widget& bar = window.draw_bar();
    // Floating is read from the boolean state of the float-draw-bar action.
    const auto floating = [&] {
        bool state = false;
        app_->get_action_state("float-draw-bar", state);
        return state;
    };
    // The bar counts as docked when its toplevel is the main window itself.
    const auto docked = [&] { return bar.get_toplevel() == &window; };
    ASSERT_TRUE(docked());
    ASSERT_FALSE(floating());

    run("float-draw-bar");
    // Once floating, the bar's toplevel is its own window; it is kept so that window's visibility
    // can be checked after later toggles.
    Gtk::Widget* own = bar.get_toplevel();
    ASSERT_FALSE(docked());
    EXPECT_TRUE(floating());
    EXPECT_TRUE(wait_until([&] { return own->get_mapped() && bar.get_mapped(); }, 10s));
    run("show-draw-bar");
    // show-draw-bar toggles: the first run hides the bar and its floating window, and the second
    // shows both again.
    EXPECT_FALSE(own->get_visible()) << "hiding the bar leaves its window";
    run("show-draw-bar");
    EXPECT_TRUE(wait_until([&] { return own->get_mapped() && bar.get_mapped(); }, 10s));

    // Closing its window brings the bar back into the main window.
    static_cast<Gtk::Window*>(own)->close();
    // Closing the window docks the bar through the loop, so this is waited for, not checked at
    // once.
    EXPECT_TRUE(wait_until(docked, 10s));
    EXPECT_FALSE(floating());
    EXPECT_TRUE(wait_until([&] { return bar.get_mapped(); }, 10s));

    run("float-draw-bar");
    run("float-draw-bar");
    // Two toggles in a row end docked, with no loop iteration in between.
    EXPECT_TRUE(docked());
    EXPECT_FALSE(floating());
}

}  // namespace
