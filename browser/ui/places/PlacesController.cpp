/*
 * Holds the history keeper, the closed-pages list and the favorites, and connects them to the
 * application's actions and to bars and panels that are made on first use. Each command arrives as
 * an action registered in add_actions, reads one of these stores, and hands an address to the
 * navigation host, which opens it in a new tab. The enabled state of the reopen action follows the
 * closed list. It is refreshed after load, after add_actions and after each tab_closed, so it does
 * not matter whether load or add_actions runs first. Dialogs hang on whichever owned widget
 * already sits in a top-level window.
 */
#include "browser/ui/places/PlacesController.h"

#include "browser/ui/places/ClosedPagesMenu.h"
#include "browser/ui/places/OpenLocationDialog.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

// favorites_menu_ is built from favorites_, so favorites_ must be declared, and therefore
// constructed, before it.
PlacesController::PlacesController(tarn::FileSystem& fs, const std::string& data_folder,
                                   const std::string& favorites_folder, AppSettings& settings,
                                   NavigationHost& host, PlaceQuestions& questions, PageIconSource* icons,
                                   HistoryKeeper::Clock clock)
    : settings_(settings),
      host_(host),
      questions_(questions),
      icons_(icons),
      history_(fs, data_folder, std::move(clock)),
      closed_(settings.closed_tabs),
      favorites_(fs, data_folder, favorites_folder, host, questions),
      favorites_menu_(favorites_) {}

PlacesController::~PlacesController() = default;

void PlacesController::load() {
    history_.load();
    favorites_.load();
    update_actions();
}

void PlacesController::add_actions(Gio::ActionMap& actions) {
    actions.add_action(kAddFavoriteAction, sigc::mem_fun(*this, &PlacesController::add_favorite));
    actions.add_action(kOrganizeFavoritesAction, sigc::mem_fun(*this, &PlacesController::organize_favorites));
    actions.add_action(kOpenLocationAction, sigc::mem_fun(*this, &PlacesController::open_location));
    // The action handles are kept so update_actions can change them later. Before add_actions they
    // are null, and update_actions does nothing.
    last_closed_ = actions.add_action(kLastClosedPageAction,
                                      sigc::mem_fun(*this, &PlacesController::reopen_last_closed));
    closed_page_ = actions.add_action_with_parameter(
        kClosedPageAction, Glib::VARIANT_TYPE_INT32, [this](const Glib::VariantBase& parameter) {
            // Negative indexes are dropped here. Any other index goes to reopen_closed, which
            // opens nothing when closed_.at gives no entry.
            const gint32 index = Glib::VariantBase::cast_dynamic<Glib::Variant<gint32>>(parameter).get();
            if (index >= 0) reopen_closed(static_cast<std::size_t>(index));
        });
    update_actions();
}

void PlacesController::update_actions() {
    // Reopening the last closed page is enabled only while the closed list has an entry.
    // closed_page_ is not touched here.
    if (last_closed_) last_closed_->set_enabled(!closed_.entries().empty());
}

void PlacesController::page_completed(const std::string& address) {
    // Empty addresses are not recorded.
    if (!address.empty()) history_.RecordVisit(address);
}

void PlacesController::show_address(const std::string& address) {
    if (address_bar_) address_bar_->ShowAddress(address);
}

void PlacesController::tab_closed(const std::string& title, const std::string& address) {
    closed_.AddClosedPage(title, address);
    update_actions();
}

void PlacesController::save_at_close() {
    history_.save();
    favorites_.save();
}

void PlacesController::end_of_run() {
    if (settings_.clear_history_at_exit) history_.clear_at_exit();
}

void PlacesController::add_favorite() {
    // The new favorite goes to the folder selected in the favorites panel when that panel exists
    // and is mapped on screen. Otherwise it goes to the folder the favorites are kept in.
    const std::string folder = favorites_panel_ && favorites_panel_->get_mapped()
                                   ? favorites_panel_->selected_folder()
                                   : favorites_.folder();
    favorites_.add_active_page(anchor(), folder);
}

void PlacesController::organize_favorites() {
    // The desktop's file manager organizes the folder; nothing goes through a shell.
    try {
        Gio::AppInfo::launch_default_for_uri(Glib::filename_to_uri(favorites_.folder()));
    } catch (const Glib::Error& error) {
        // A failed launch is only written to the debug log; the user is shown nothing.
        tarn::dlog() << "Organize favorites: " << tarn::to_sjis(error.what().raw()) << "\n";
    }
    // order_changed is called whether or not the launch succeeded.
    favorites_.order_changed();
}

void PlacesController::open_location() {
    // The dialog is run through questions_, like any other question, so the application's runner
    // can end it. Any response but OK opens nothing.
    OpenLocationDialog dialog(history_.history());
    if (Gtk::Widget* near = anchor())
        if (auto* window = dynamic_cast<Gtk::Window*>(near->get_toplevel()))
            dialog.set_transient_for(*window);
    if (questions_.run(dialog) != Gtk::RESPONSE_OK) return;
    // The typed text is passed through to_sjis before it reaches the host, and empty input opens
    // no tab.
    const std::string text = tarn::to_sjis(dialog.text());
    if (!text.empty()) host_.open_in_new_tab(text);
}

void PlacesController::reopen_last_closed() {
    // When last gives no entry, no tab opens.
    if (std::optional<ClosedTabEntry> entry = closed_.last()) host_.open_in_new_tab(entry->url);
}

void PlacesController::reopen_closed(std::size_t index) {
    if (std::optional<ClosedTabEntry> entry = closed_.at(index)) host_.open_in_new_tab(entry->url);
}

AddressBar& PlacesController::address_bar() {
    // Each bar and panel is made on its first request and then reused, so every caller gets the
    // same widget, owned here.
    if (!address_bar_)
        address_bar_ =
            std::make_unique<AddressBar>(history_.history(), settings_.search_template, host_, icons_);
    return *address_bar_;
}

LinkBar& PlacesController::link_bar() {
    if (!link_bar_) link_bar_ = std::make_unique<LinkBar>(favorites_);
    return *link_bar_;
}

FavoritesPanel& PlacesController::favorites_panel() {
    if (!favorites_panel_) favorites_panel_ = std::make_unique<FavoritesPanel>(favorites_);
    return *favorites_panel_;
}

HistoryPanel& PlacesController::history_panel() {
    if (!history_panel_)
        history_panel_ = std::make_unique<HistoryPanel>(history_.history(), host_, questions_);
    return *history_panel_;
}

void PlacesController::fill_favorites_menu(Gtk::Menu& menu, int kept) {
    favorites_menu_.fill(menu, favorites_.folder(), kept);
}

void PlacesController::fill_closed_pages_menu(Gtk::Menu& menu) {
    pelko::fill_closed_pages_menu(menu, closed_);
}

// Tries the address bar, then the link bar, then the favorites panel, and returns the first one
// that exists and sits in a real top-level window. When none does, it returns null.
Gtk::Widget* PlacesController::anchor() {
    for (Gtk::Widget* widget :
         {static_cast<Gtk::Widget*>(address_bar_.get()), static_cast<Gtk::Widget*>(link_bar_.get()),
          static_cast<Gtk::Widget*>(favorites_panel_.get())})
        if (widget != nullptr && widget->get_toplevel()->get_is_toplevel()) return widget;
    return nullptr;
}

}  // namespace pelko
