// Drives the address bar, the panels and the menus of the places in real windows over real
// tabs, on the test's display. Pages are files the tests write; a local page stands in for
// the search engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "MiniBrowser.h"
#include "browser/history/CalendarDate.h"
#include "browser/history/HistoryKeeper.h"
#include "browser/ui/places/ClosedPagesMenu.h"
#include "browser/ui/places/LinkDrag.h"
#include "browser/ui/places/OpenLocationDialog.h"
#include "foundation/util/ShiftJis.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
using places_testing::MiniBrowser;
using places_testing::wait_until;

namespace {

// This is the bound given to every page wait below, and each wait's result is asserted.
constexpr auto kLoadLimit = 60s;  // a cold engine on a loaded machine

// True only when DISPLAY names something; if it is unset or empty, SetUp skips each test and main
// registers no application.
bool display_available() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && display[0] != '\0';
}

// Sends a key press to a widget as the keyboard would.
bool press_key(Gtk::Widget& widget, guint keyval, GdkModifierType state = GdkModifierType(0)) {
    // gdk_event_free drops the event's reference to its window, so the window gets its own
    // reference here to balance it.
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    // The default seat's keyboard is set as the event's device, as it would be on events from the
    // real keyboard.
    gdk_event_set_device(event,
                         gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    // gtk_widget_event runs the widget's handlers at once, and the result tells whether any of
    // them consumed the key; the tests check this for Enter, Down and Escape.
    const bool handled = gtk_widget_event(widget.gobj(), event) != FALSE;
    gdk_event_free(event);
    return handled;
}

// Labels come in menu order; a separator is also a MenuItem and gives an empty label, which is why
// the expected lists contain "".
std::vector<std::string> labels_of(Gtk::Menu& menu) {
    std::vector<std::string> labels;
    for (Gtk::Widget* child : menu.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(child)) labels.push_back(item->get_label().raw());
    return labels;
}

// Each test gets a new temporary folder whose data subfolder holds what the engine and the browser
// write, so favorites, history and link order start out empty.
class PlacesGui : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves engine and browser null, and TearDown's resets still run harmlessly on
        // null.
        if (!display_available()) GTEST_SKIP() << "no display";
        data = dir.path() + "/data";
        std::filesystem::create_directories(data);
        engine = std::make_unique<pelko::WebEngine>(data, data + "/no-extensions");
        browser = std::make_unique<MiniBrowser>(*engine, data, settings);
    }

    void TearDown() override {
        // The browser was built over the engine, so it must go first; the other order would leave
        // it referring to a destroyed engine.
        browser.reset();
        engine.reset();
    }

    // A local page; answers its address.
    std::string write_page(const std::string& name, const std::string& title) {
        testing_support::write_file_bytes(
            dir.file(name),
            "<html><head><title>" + title + "</title></head><body>" + title + "</body></html>");
        return "file://" + dir.file(name);
    }

    std::string active_uri() const {
        pelko::BrowserTab* tab = browser->active();
        // With no active tab, or a view with no address yet, the result is an empty string instead
        // of null.
        const char* uri = tab != nullptr ? webkit_web_view_get_uri(tab->view().native()) : nullptr;
        return uri != nullptr ? uri : "";
    }

    // Types into the address box and presses Enter.
    void submit(const std::string& text) {
        // Focus comes first so the key arrives as a user's would; Enter must be consumed or the
        // test records a failure.
        Gtk::Entry& entry = browser->places().address_bar().entry();
        entry.grab_focus();
        entry.set_text(text);
        EXPECT_TRUE(press_key(entry, GDK_KEY_Return));
    }

    // Members are destroyed in reverse order, so browser and engine go before the folder they
    // write into.
    testing_support::TempDir dir;
    std::string data;
    // Tests change this after the browser is built, such as search_template, and read it back,
    // such as closed_tabs.
    pelko::AppSettings settings;
    std::unique_ptr<pelko::WebEngine> engine;
    std::unique_ptr<MiniBrowser> browser;
};

TEST_F(PlacesGui, TypingAnAddressAndEnterOpensItInTheActiveTab) {
    const std::string first = write_page("first.html", "First");
    const std::string second = write_page("second.html", "Second");
    // open_in_new_tab takes the address passed through to_sjis, while wait_for_page and the
    // address box take it as written.
    browser->open_in_new_tab(tarn::to_sjis(first));
    ASSERT_TRUE(browser->wait_for_page(first, kLoadLimit));

    // Plain Enter replaces the page in the active tab, so the count below stays at one.
    submit(second);
    ASSERT_TRUE(browser->wait_for_page(second, kLoadLimit));
    EXPECT_EQ(browser->tabs().size(), 1u);
    EXPECT_EQ(active_uri(), second);
    // The box's own list follows the history, newest first.
    EXPECT_EQ(browser->places().address_bar().drop_down(), (std::vector<std::string>{second, first}));

    // With Shift held the address opens in a new tab.
    Gtk::Entry& entry = browser->places().address_bar().entry();
    // Focus is not taken again here, because the entry still has it from submit.
    entry.set_text(first);
    press_key(entry, GDK_KEY_Return, GDK_SHIFT_MASK);
    ASSERT_TRUE(browser->wait_for_page(first, kLoadLimit));
    EXPECT_EQ(browser->tabs().size(), 2u);
}

TEST_F(PlacesGui, TypedWordsOpenTheSearchTemplateWithTheWordsEncoded) {
    const std::string engine_page = write_page("search.html", "Search");
    // The template is changed after the browser exists, so it must be read when the search is
    // made, not when the browser is built.
    settings.search_template = engine_page + "?q=";
    browser->open_in_new_tab(tarn::to_sjis(write_page("start.html", "Start")));
    ASSERT_TRUE(browser->wait_for_page("file://" + dir.file("start.html"), kLoadLimit));

    // In each expected query, & and + are percent-encoded and the blank becomes +; the full-width
    // blank in the third case also becomes +.
    const struct {
        const char* typed;
        const char* query;
    } cases[] = {
        {"a&b c", "a%26b+c"},
        {"a+b c", "a%2Bb+c"},
        {"日本\u3000語", "%93%FA%96%7B+%8C%EA"},  // a full-width blank between the words
    };
    for (const auto& c : cases) {
        submit(c.typed);
        // For the first case this is the template followed by a%26b+c, so the engine page opens
        // with that query.
        const std::string expected = settings.search_template + c.query;
        EXPECT_TRUE(browser->wait_for_page(expected, kLoadLimit)) << c.typed;
        EXPECT_EQ(active_uri(), expected) << c.typed;
    }
}

TEST_F(PlacesGui, AVisitedPageAppearsInTheHistoryPanelAndInTheSuggestions) {
    const std::string page = write_page("visited-page.html", "Visited");
    pelko::HistoryPanel& panel = browser->places().history_panel();
    browser->open_in_new_tab(tarn::to_sjis(page));
    ASSERT_TRUE(browser->wait_for_page(page, kLoadLimit));

    const std::optional<pelko::CalendarDate> today =
        pelko::local_date(pelko::HistoryKeeper::system_seconds());
    ASSERT_TRUE(today);
    // Each entry pairs a day's label with the addresses visited that day; one visit gives one day
    // holding one page.
    const auto days = panel.shown();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].first, pelko::date_label(*today));
    EXPECT_EQ(days[0].second, (std::vector<std::string>{page}));

    pelko::AddressSuggestions& suggestions = browser->places().address_bar().suggestions();
    Gtk::Entry& entry = browser->places().address_bar().entry();
    entry.grab_focus();
    // Two characters bring up no list; the list after three is awaited, since it need not appear
    // at once.
    entry.set_text("vi");
    EXPECT_FALSE(suggestions.visible()) << "two bytes suggest nothing";
    entry.set_text("vis");
    ASSERT_TRUE(wait_until([&] { return suggestions.visible(); }, 5s));
    EXPECT_EQ(suggestions.shown(), (std::vector<std::string>{page}));
    // Down takes the suggestion into the box; Esc closes the list.
    EXPECT_TRUE(press_key(entry, GDK_KEY_Down));
    // The chosen suggestion replaces the typed "vis" with the full address.
    EXPECT_EQ(entry.get_text().raw(), page);
    EXPECT_TRUE(press_key(entry, GDK_KEY_Escape));
    EXPECT_FALSE(suggestions.visible());

    // "削除" on the day node empties the panel and the history.
    panel.remove(Gtk::TreeModel::Path("0"));
    EXPECT_TRUE(panel.shown().empty());
    EXPECT_TRUE(browser->places().history().history().empty());
}

TEST_F(PlacesGui, AFavoriteAppearsInTheMenuAndThePanelAndSurvivesARestart) {
    const std::string page = write_page("favorite.html", "A/B: Favorite");
    const std::string other = write_page("other.html", "Other");
    pelko::FavoritesPanel& panel = browser->places().favorites_panel();
    browser->open_in_new_tab(tarn::to_sjis(page));
    ASSERT_TRUE(browser->wait_for_page(page, kLoadLimit));
    browser->places().add_favorite();
    browser->navigate_active_tab(tarn::to_sjis(other));
    ASSERT_TRUE(browser->wait_for_page(other, kLoadLimit));
    browser->places().add_favorite();

    const std::string favorites = data + "/Favorites";
    // The page's title "A/B: Favorite" becomes the file name "AB Favorite.url", with the slash and
    // the colon dropped.
    EXPECT_TRUE(std::filesystem::exists(favorites + "/AB Favorite.url"));
    // The Links folder is listed first, with a trailing slash, then the two favorites.
    EXPECT_EQ(panel.shown(), (std::vector<std::string>{"Links/", "AB Favorite", "Other"}));
    // The user drags "Other" before the links folder.
    panel.drop_entry(favorites + "/Other.url", panel.row_of(favorites + "/Links"),
                     Gtk::TREE_VIEW_DROP_BEFORE);
    // After the drop "Other" is listed before the folder, and the other two keep their relative
    // order.
    EXPECT_EQ(panel.shown(), (std::vector<std::string>{"Other", "Links/", "AB Favorite"}));

    Gtk::Menu menu;
    for (const char* fixed : {"お気に入りに追加(_A)...", "お気に入りの整理(_O)..."})
        menu.append(*Gtk::make_managed<Gtk::MenuItem>(fixed, true));
    menu.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
    // Called with 3 here, the count of items already in the menu, and with 0 later on an empty
    // menu; both times the existing items stay at the front, and the folder follows with no slash.
    browser->places().fill_favorites_menu(menu, 3);
    EXPECT_EQ(labels_of(menu), (std::vector<std::string>{"お気に入りに追加(_A)...", "お気に入りの整理(_O)...",
                                                         "", "Other", "Links", "AB Favorite"}));

    // Choosing the favorite from the menu opens it in the active tab.
    for (Gtk::Widget* child : menu.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(child);
            item != nullptr && item->get_label() == "AB Favorite")
            item->activate();
    // Activating the item loads its address in the active tab, so the tab count is unchanged.
    EXPECT_TRUE(browser->wait_for_page(page, kLoadLimit));

    // A restart: the order and the favorites come back from the data folder.
    browser->places().save_at_close();
    browser.reset();
    // The new browser reuses the engine, data folder and settings, so only what was saved carries
    // over.
    browser = std::make_unique<MiniBrowser>(*engine, data, settings);
    EXPECT_EQ(browser->places().favorites_panel().shown(),
              (std::vector<std::string>{"Other", "Links/", "AB Favorite"}));
    Gtk::Menu again;
    browser->places().fill_favorites_menu(again, 0);
    EXPECT_EQ(labels_of(again), (std::vector<std::string>{"Other", "Links", "AB Favorite"}));
}

TEST_F(PlacesGui, AClosedTabReopensFromTheLastClosedPage) {
    Glib::RefPtr<Gio::SimpleActionGroup> actions = Gio::SimpleActionGroup::create();
    // The actions are registered in a group the test owns, so their enabled state can be read
    // without a window.
    browser->places().add_actions(*actions.operator->());
    // With nothing closed yet, the action starts disabled.
    EXPECT_FALSE(actions->get_action_enabled(pelko::kLastClosedPageAction));

    const std::string kept = write_page("kept.html", "Kept");
    const std::string closed = write_page("closed.html", "Closed");
    browser->open_in_new_tab(tarn::to_sjis(kept));
    ASSERT_TRUE(browser->wait_for_page(kept, kLoadLimit));
    browser->open_in_new_tab(tarn::to_sjis(closed));
    ASSERT_TRUE(browser->wait_for_page(closed, kLoadLimit));
    browser->close_tab(*browser->active());
    ASSERT_EQ(browser->tabs().size(), 1u);

    // Closing a tab enables the action.
    EXPECT_TRUE(actions->get_action_enabled(pelko::kLastClosedPageAction));
    Gtk::Menu menu;
    browser->places().fill_closed_pages_menu(menu);
    // The fixed item and a separator (the empty label) come first, then one entry per closed page,
    // labelled with its title.
    EXPECT_EQ(labels_of(menu), (std::vector<std::string>{"最後に閉じたページ", "", "Closed"}));

    actions->activate_action(pelko::kLastClosedPageAction);
    ASSERT_TRUE(browser->wait_for_page(closed, kLoadLimit));
    EXPECT_EQ(browser->tabs().size(), 2u);
    EXPECT_EQ(active_uri(), closed);
    // Opening keeps the entry.
    EXPECT_EQ(settings.closed_tabs.size(), 1u);
    // This action takes an entry's index as a gint32; index 0 is the one entry still kept, and
    // opening it adds a third tab.
    actions->activate_action(pelko::kClosedPageAction, Glib::Variant<gint32>::create(0));
    EXPECT_TRUE(browser->wait_for_page(closed, kLoadLimit));
    EXPECT_EQ(browser->tabs().size(), 3u);
}

TEST_F(PlacesGui, TheLinkBarShowsTheLinksFolderInItsOrderAcrossARestart) {
    const std::string page = write_page("linked.html", "Linked");
    browser->open_in_new_tab(tarn::to_sjis(write_page("start.html", "Start")));
    ASSERT_TRUE(browser->wait_for_page("file://" + dir.file("start.html"), kLoadLimit));

    pelko::LinkBar& bar = browser->places().link_bar();
    // Each drop pairs an address with a title; "Linked: page" becomes "Linked page", losing the
    // colon as favorite names do.
    bar.drop({{page, "Linked: page"}, {"http://b.test/", "B"}});
    std::vector<std::string> names;
    for (const pelko::FolderEntry& entry : bar.entries()) names.push_back(entry.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Linked page", "B"}));
    // A file the user puts there by other means comes last, after the bar's own order.
    testing_support::write_file_bytes(data + "/Favorites/Links/A.url",
                                      "[InternetShortcut]\r\nURL=http://a.test/\r\n");
    // Refill reads the folder again; A.url has no place in the bar's order yet, so it goes after
    // the known entries.
    bar.Refill();
    ASSERT_EQ(bar.entries().size(), 3u);
    EXPECT_EQ(bar.entries().back().name, "A");

    // Index 0 is "Linked page", the first in bar order.
    bar.open_link(0);
    EXPECT_TRUE(browser->wait_for_page(page, kLoadLimit));

    // Destroying the browser writes link.dat: one full .url path per line, in bar order, with A
    // now fixed in third place.
    browser.reset();
    EXPECT_EQ(testing_support::read_file_bytes(data + "/link.dat"),
              data + "/Favorites/Links/Linked page.url\n" + data + "/Favorites/Links/B.url\n" + data +
                  "/Favorites/Links/A.url\n");
    browser = std::make_unique<MiniBrowser>(*engine, data, settings);
    names.clear();
    for (const pelko::FolderEntry& entry : browser->places().link_bar().entries())
        names.push_back(entry.name);
    // The new instance reads link.dat and restores the same three names in the same order.
    EXPECT_EQ(names, (std::vector<std::string>{"Linked page", "B", "A"}));
}

TEST_F(PlacesGui, ALinkDroppedOntoTheLinkBarIsAddedOnce) {
    // The drop arrives as the toolkit delivers it: the widget's drag-data-received signal.
    Glib::RefPtr<Gtk::Clipboard> clipboard = Gtk::Clipboard::get();
    // The clipboard only serves to build a real UTF8_STRING SelectionData holding an address, a
    // newline and a title; wait_for_contents runs the main loop until the data arrives.
    clipboard->set_text("http://b.test/\nB");
    Gtk::SelectionData link = clipboard->wait_for_contents("UTF8_STRING");
    ASSERT_GT(link.get_length(), 0);
    pelko::LinkBar& bar = browser->places().link_bar();
    // The arguments are a null drag context, position 0,0, the data, kDragLinkTitle as the target
    // info, and the time.
    g_signal_emit_by_name(bar.gobj(), "drag-data-received", nullptr, 0, 0, link.gobj(),
                          guint(pelko::kDragLinkTitle), guint(GDK_CURRENT_TIME));
    std::vector<std::string> names;
    for (const pelko::FolderEntry& entry : bar.entries()) names.push_back(entry.name);
    // One drop must yield exactly one entry, named from the text after the newline.
    EXPECT_EQ(names, (std::vector<std::string>{"B"}));
}

TEST_F(PlacesGui, TheOpenDialogOffersTheHistoryAndOpensInANewTab) {
    const std::string page = write_page("dialog.html", "Dialog");
    browser->open_in_new_tab(tarn::to_sjis(page));
    ASSERT_TRUE(browser->wait_for_page(page, kLoadLimit));
    {
        // The dialog reads the same history the browser filled and is destroyed at the end of the
        // block.
        pelko::OpenLocationDialog dialog(browser->places().history().history());
        Gtk::Entry& entry = dialog.entry();
        dialog.show();
        entry.grab_focus();
        entry.set_text("dialog.h");
        ASSERT_TRUE(wait_until([&] { return dialog.suggestions().visible(); }, 5s));
        EXPECT_EQ(dialog.suggestions().shown(), (std::vector<std::string>{page}));
    }
    // The address is put in questions().location before open_location runs, and it is expected to
    // open in a second tab, not the active one.
    browser->questions().location = page;
    browser->places().open_location();
    ASSERT_TRUE(browser->wait_for_page(page, kLoadLimit));
    EXPECT_EQ(browser->tabs().size(), 2u);
}

TEST_F(PlacesGui, TheOpenDialogSaysWhatToTypeAndItsBrowseButtonFillsInTheChosenFile) {
    const std::string page = write_page("chosen.html", "Chosen");
    pelko::OpenLocationDialog dialog(browser->places().history().history());
    dialog.show();
    bool prompted = false;
    // A prompt counts as shown when a label in the content area has text.
    for (Gtk::Widget* child : dialog.get_content_area()->get_children())
        if (auto* label = dynamic_cast<Gtk::Label*>(child)) prompted = !label->get_text().empty();
    EXPECT_TRUE(prompted) << "the dialog shows no prompt";
    EXPECT_EQ(dialog.browse_button().get_label(), "参照...");
    // The chooser opens over the dialog; the user picks the page.
    const std::string path = Glib::filename_from_uri(page);
    // clicked() below returns only once the chooser is answered, so the answer comes from a 50 ms
    // timer on the main loop; returning true keeps the timer polling until a mapped chooser
    // exists.
    sigc::connection answer = Glib::signal_timeout().connect(
        [path] {
            for (Gtk::Window* window : Gtk::Window::list_toplevels())
                if (auto* chooser = dynamic_cast<Gtk::FileChooserDialog*>(window); chooser && chooser->get_mapped()) {
                    // The chooser takes a file name after it has read its folder.
                    if (chooser->get_filename() != path) {
                        // The chooser may not accept the name yet, so the timer checks again on
                        // its next tick and only answers once get_filename reports the path.
                        chooser->set_filename(path);
                        return true;
                    }
                    // OK makes the browse button copy the chosen file's path into the dialog's
                    // text, which is checked below.
                    chooser->response(Gtk::RESPONSE_OK);
                    return false;
                }
            return true;
        },
        50);
    dialog.browse_button().clicked();
    // Disconnected so the timer cannot fire during later tests.
    answer.disconnect();
    EXPECT_EQ(dialog.text(), path);
}

}  // namespace

// The application is registered only when a display exists; headless runs still start, and each
// fixture test skips itself.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Glib::RefPtr<Gtk::Application> application;
    if (display_available()) {
        // NON_UNIQUE stops parallel test processes from clashing over the same application id.
        application = Gtk::Application::create("org.pelko.PlacesTest", Gio::APPLICATION_NON_UNIQUE);
        application->register_application();
    }
    return RUN_ALL_TESTS();
}
