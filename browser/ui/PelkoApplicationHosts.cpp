// The application's answers to the store, the tabs, OpenPath and memo-file imports, and its
// closing and exit steps.
#include <algorithm>

#include "browser/app/TempFolder.h"
#include "browser/settings/SettingsFile.h"
#include "browser/ui/PelkoApplication.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"
#include "share/worker/ShareActions.h"

namespace pelko {

namespace {

// The engine gets this long to clear its data at exit before the process ends anyway.
constexpr unsigned kClearingLimitMs = 5000;

}  // namespace

std::optional<memo::StoreHost::ViewMetrics> PelkoApplication::active_view() const {
    BrowserTab* tab = ActiveTab();
    if (tab == nullptr) return std::nullopt;
    return ViewMetrics{tab->view().widget().get_allocated_width(),
                       static_cast<std::uint32_t>(tab->view().zoom_level())};
}

std::int32_t PelkoApplication::default_page_width() const { return settings_.page_width; }

bool PelkoApplication::is_private(const std::string& address) const {
    const auto& area = settings_.private_area;
    return std::find(area.begin(), area.end(), address) != area.end();
}

void PelkoApplication::queue_server_delete(const std::string& address) {
    if (worker_) worker_->enqueue_delete(address);
}

bool PelkoApplication::positions_follow_server() const { return settings_.share_position; }

void PelkoApplication::redraw_active_view() {
    // Received packages replaced what the layer showed.
    if (BrowserTab* tab = ActiveTab()) tab->layer().packages_replaced();
}

layer::TabLayer* PelkoApplication::active_tab_layer() {
    BrowserTab* tab = ActiveTab();
    return tab != nullptr ? &tab->tab_layer() : nullptr;
}

void PelkoApplication::edit_state_changed() {
    if (tools_) tools_->refresh();
}

void PelkoApplication::open_dropped(const std::string& path) {
    if (!closing_) OpenPath(tarn::to_sjis(path));
}

void PelkoApplication::focus_active_layer() {
    if (BrowserTab* tab = ActiveTab()) tab->layer().Focus();
}

MemoImportHost::Answer PelkoApplication::ask(const std::string& question) {
    tarn::dlog() << "Question\n";
    Gtk::MessageDialog dialog(question, false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true);
    if (window_) dialog.set_transient_for(*window_);
    dialog.set_title("Pelko");
    dialog.add_button("はい", Gtk::RESPONSE_YES);
    dialog.add_button("いいえ", Gtk::RESPONSE_NO);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    switch (run_dialog(dialog)) {
        case Gtk::RESPONSE_YES:
            return Answer::Merge;
        case Gtk::RESPONSE_NO:
            return Answer::Replace;
        default:
            return Answer::Cancel;
    }
}

void PelkoApplication::show_error(const std::string& message) { show_message(message, Gtk::MESSAGE_ERROR); }

BrowserTab* PelkoApplication::new_tab_for_window(BrowserTab& opener) {
    if (!window_ || closing_) return nullptr;
    EndEditing();
    BrowserTab* tab = add_new_tab(&opener.view());
    tab->set_opener(&opener);
    return tab;
}

bool PelkoApplication::answer_authentication(WebKitAuthenticationRequest* request) {
    if (webkit_authentication_request_is_for_proxy(request)) {
        // A refused login is not offered again: the engine would ask forever.
        if (settings_.proxy_login.empty() || settings_.proxy_password.empty() ||
            webkit_authentication_request_is_retry(request))
            return false;
        WebKitCredential* credential = webkit_credential_new(tarn::to_utf8(settings_.proxy_login).c_str(),
                                                             tarn::to_utf8(settings_.proxy_password).c_str(),
                                                             WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(request, credential);
        webkit_credential_free(credential);
        return true;
    }
    if ((settings_.security_flags & AppSettings::kSilent) != 0) {
        webkit_authentication_request_cancel(request);
        return true;
    }
    return false;
}

void PelkoApplication::document_completed(BrowserTab& tab, const std::string& address) {
    tarn::dlog() << "DocumentComplete " << address << "\n";
    window_->update_tab(tab);
    if (address.empty() || !store_ || !worker_) return;
    std::vector<std::string> addresses = tab.document_addresses();
    if (addresses.empty()) addresses.push_back(address);
    share::query_loaded_page(*store_, *this, addresses, worker_->requests());
}

void PelkoApplication::tab_changed(BrowserTab& tab) {
    if (window_) window_->update_tab(tab);
}

void PelkoApplication::collect_live_settings() {
    settings_.maximized = window_->is_maximized();
    if (!settings_.maximized) {
        int x = 0, y = 0, width = 0, height = 0;
        window_->get_position(x, y);
        window_->get_size(width, height);
        settings_.window_rect = {x, y, x + width, y + height};
    }
    // A tab opened by the restore at start still gets its saved state, and saved tabs not
    // reopened yet stay saved.
    if (restore_tab_ != nullptr) apply_restored_state();
    settings_.open_tabs.clear();
    for (BrowserTab* tab : window_->tabs())
        settings_.open_tabs.push_back(tab->session(!settings_.clear_history_at_exit));
    for (std::size_t i = restore_next_; i < restoring_.size(); ++i)
        settings_.open_tabs.push_back(restoring_[i]);
    restoring_.clear();
}

void PelkoApplication::close_main_window() {
    if (closing_ || !window_) return;
    if (modal_dialog_ != nullptr) {
        // Whoever asked is still inside its operation: answer for the user, close after it.
        close_pending_ = true;
        modal_dialog_->response(Gtk::RESPONSE_CANCEL);
        return;
    }
    EndEditing();
    closing_ = true;
    tarn::dlog() << "Closing\n";
    if (store_) store_->save_all();
    collect_live_settings();
    SaveSettings(settings_path_, settings_, *protector_);
    window_->close_all_tabs();
    window_->hide();
    exit_steps();
}

void PelkoApplication::exit_steps() {
    hold();  // until the engine has cleared what it was asked to
    if (worker_) worker_->stop();
    empty_temp_folder(folders_.temp);
    store_.reset();
    if (settings_.clear_closed_tabs_at_exit) settings_.closed_tabs.clear();
    auto finished = std::make_shared<bool>(false);
    auto finish = [this, finished] {
        if (*finished) return;
        *finished = true;
        tarn::dlog() << "Exit\n";
        remove_window(*window_);
        release();
        quit();
    };
    Glib::signal_timeout().connect_once(finish, kClearingLimitMs);
    engine_->clear_website_data(settings_.clear_cookies_at_exit, settings_.clear_temporary_files_at_exit,
                                finish);
}

}  // namespace pelko
