/*
 * Hosts the places controller in a small real browser: a window with the controller's address bar,
 * its favorites and history panels, and a notebook of tabs, with this object answering as
 * NavigationHost, TabHost and OpenPathHost. Finished loads go to the controller and are recorded
 * as UTF-8 addresses, which wait_for_page watches together with the active tab's title. Dialogs
 * the controller raises are answered by AnsweringQuestions. The destructor detaches the
 * controller's widgets before the member boxes are destroyed.
 */
#include "MiniBrowser.h"

#include "browser/app/OpenPath.h"
#include "browser/ui/places/OpenLocationDialog.h"
#include "foundation/util/ShiftJis.h"

namespace places_testing {

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool expired = false;
    // A one-shot timer marks the limit; returning false removes it after it fires.
    sigc::connection timer = Glib::signal_timeout().connect(
        [&expired] {
            expired = true;
            return false;
        },
        static_cast<unsigned>(limit.count()));
    Glib::RefPtr<Glib::MainContext> context = Glib::MainContext::get_default();
    while (!done() && !expired) context->iteration(true);
    // Disconnected before returning because the timer captures the local `expired` by reference.
    timer.disconnect();
    // Re-evaluated, so a condition that turned true during the last iteration still counts.
    return done();
}

int AnsweringQuestions::run(Gtk::Dialog& dialog) {
    // Message boxes have their text recorded and are answered yes.
    if (auto* message = dynamic_cast<Gtk::MessageDialog*>(&dialog)) {
        asked.push_back(message->property_text().get_value().raw());
        return Gtk::RESPONSE_YES;
    }
    if (auto* named = dynamic_cast<pelko::NameDialog*>(&dialog)) {
        if (name) named->set_name_text(*name);
        // Each preset name serves one dialog; after it the next name dialog keeps what it
        // proposes.
        name.reset();
        return Gtk::RESPONSE_OK;
    }
    if (auto* open = dynamic_cast<pelko::OpenLocationDialog*>(&dialog)) {
        if (location) open->entry().set_text(*location);
        location.reset();
        return Gtk::RESPONSE_OK;
    }
    // Any other dialog kind is cancelled.
    return Gtk::RESPONSE_CANCEL;
}

MiniBrowser::MiniBrowser(pelko::WebEngine& engine, const std::string& data_folder,
                         pelko::AppSettings& settings)
    : engine_(engine), data_folder_(data_folder) {
    // The controller keeps its favorites under `data_folder`/Favorites, reaches the real file
    // system, and asks its questions through `questions_`.
    places_ = std::make_unique<pelko::PlacesController>(tarn::FileSystem::real(), data_folder,
                                                        data_folder + "/Favorites", settings, *this,
                                                        questions_, nullptr);
    // Loaded before its widgets are packed.
    places_->load();
    box_.pack_start(places_->address_bar(), Gtk::PACK_SHRINK);
    panels_.pack_start(places_->favorites_panel(), Gtk::PACK_EXPAND_WIDGET);
    panels_.pack_start(places_->history_panel(), Gtk::PACK_EXPAND_WIDGET);
    panels_.set_size_request(200, -1);
    sides_.pack_start(panels_, Gtk::PACK_SHRINK);
    sides_.pack_start(notebook_, Gtk::PACK_EXPAND_WIDGET);
    box_.pack_start(sides_, Gtk::PACK_EXPAND_WIDGET);
    window_.add(box_);
    window_.set_default_size(800, 600);
    window_.show_all();
}

// Tabs go first, last page first; the controller's widgets are then taken out of the boxes, which
// are destroyed before `places_`, so they stay with the controller.
MiniBrowser::~MiniBrowser() {
    while (notebook_.get_n_pages() > 0) notebook_.remove_page(notebook_.get_n_pages() - 1);
    box_.remove(places_->address_bar());
    panels_.remove(places_->favorites_panel());
    panels_.remove(places_->history_panel());
}

std::vector<pelko::BrowserTab*> MiniBrowser::tabs() const {
    std::vector<pelko::BrowserTab*> list;
    // The cast is needed because gtkmm's page lookup is not const; pages that are not BrowserTab
    // are left out.
    auto& notebook = const_cast<Gtk::Notebook&>(notebook_);
    for (int page = 0; page < notebook.get_n_pages(); ++page)
        if (auto* tab = dynamic_cast<pelko::BrowserTab*>(notebook.get_nth_page(page))) list.push_back(tab);
    return list;
}

pelko::BrowserTab* MiniBrowser::active() const {
    const int page = notebook_.get_current_page();
    // get_current_page gives -1 when the notebook is empty.
    if (page < 0) return nullptr;
    return dynamic_cast<pelko::BrowserTab*>(const_cast<Gtk::Notebook&>(notebook_).get_nth_page(page));
}

void MiniBrowser::close_tab(pelko::BrowserTab& tab) {
    // Reported while the tab is still in the notebook and its view still answers for title and
    // location.
    places_->tab_closed(tab.view().title(), tab.view().location());
    notebook_.remove_page(tab);
}

bool MiniBrowser::wait_for_page(const std::string& address, std::chrono::milliseconds limit) {
    const std::size_t seen = completed_.size();
    // The title arrives apart from the end of the load; the page is whole with both.
    return wait_until(
        [&] {
            bool finished = false;
            for (std::size_t i = seen; i < completed_.size(); ++i)
                finished = finished || completed_[i] == address;
            const pelko::BrowserTab* tab = active();
            // Both must hold: a finished load of `address` since this call, and a non-empty title
            // on the active tab.
            return finished && tab != nullptr && !tab->view().title().empty();
        },
        limit);
}

void MiniBrowser::navigate_active_tab(const std::string& address) {
    if (pelko::BrowserTab* tab = active()) {
        tab->navigate(address);
    } else {
        // With no tab, the address goes through open_path, which hands it to pelko::open_path with
        // this object as host.
        open_path(address);
    }
}

void MiniBrowser::open_path(const std::string& text) { pelko::open_path(text, *this); }

void MiniBrowser::open_in_new_tab(const std::string& address) {
    auto* tab = Gtk::make_managed<pelko::BrowserTab>(engine_, *this, nullptr);
    tab->show();
    // Made current before navigating, so active() already returns the new tab while it loads.
    notebook_.set_current_page(notebook_.append_page(*tab));
    tab->navigate(address);
}

void MiniBrowser::focus_active_layer() {
    if (pelko::BrowserTab* tab = active()) tab->view().widget().grab_focus();
}

std::optional<pelko::ActivePage> MiniBrowser::active_page() const {
    pelko::BrowserTab* tab = active();
    if (tab == nullptr) return std::nullopt;
    const char* title = webkit_web_view_get_title(tab->view().native());
    // A null title from WebKit becomes an empty string.
    return pelko::ActivePage{title != nullptr ? title : "", tab->view().location()};
}

void MiniBrowser::document_completed(pelko::BrowserTab&, const std::string& address) {
    places_->page_completed(address);
    // The controller gets the address as given, while completed_ keeps it converted by
    // tarn::to_utf8, so completed() and wait_for_page compare in UTF-8.
    completed_.push_back(tarn::to_utf8(address));
}

}  // namespace places_testing
