// The application's answers to the store, the tabs, OpenPath and memo-file imports, and its
// closing and exit steps.
#include <algorithm>

#include "browser/app/AddressUri.h"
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
    return (!settings_.share_local_pages && is_local_page(address)) || in_private_area(address);
}

bool PelkoApplication::in_private_area(const std::string& address) const {
    const auto& area = settings_.private_area;
    return std::find(area.begin(), area.end(), address) != area.end();
}

void PelkoApplication::queue_server_delete(const std::string& address) {
    if (worker_) worker_->enqueue_delete(address);
}

bool PelkoApplication::positions_follow_server() const { return settings_.share_position; }

void PelkoApplication::run_later(unsigned delay_ms, std::function<void()> task) {
    auto run = [task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& error) {
            tarn::dlog() << "Store task: " << error.what() << "\n";
        }
        return false;
    };
    if (delay_ms == 0)
        Glib::signal_idle().connect(run);
    else
        Glib::signal_timeout().connect(run, delay_ms);
}

layer::TabLayer* PelkoApplication::active_tab_layer() {
    BrowserTab* tab = ActiveTab();
    return tab != nullptr ? &tab->tab_layer() : nullptr;
}

void PelkoApplication::edit_state_changed() { commands_changed(); }

void PelkoApplication::edit_commands_changed() { commands_changed(); }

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

void PelkoApplication::navigate_active_tab(const std::string& address) {
    BrowserTab* tab = ActiveTab();
    if (tab == nullptr) {
        OpenPath(address);
        return;
    }
    EndEditing();
    tab->navigate(address);
}

std::optional<ActivePage> PelkoApplication::active_page() const {
    BrowserTab* tab = ActiveTab();
    if (tab == nullptr) return std::nullopt;
    // The title as the page has it: a favorite's name keeps every character.
    const char* title = webkit_web_view_get_title(tab->view().native());
    return ActivePage{title != nullptr ? title : "", tab->view().location()};
}

void PelkoApplication::collect_live_settings() {
    window_->collect_settings(settings_);
    // A tab opened by the restore at start still gets its saved state, and saved tabs not
    // reopened yet stay saved.
    if (restore_tab_ != nullptr) apply_restored_state();
    settings_.open_tabs.clear();
    // In the order the tabs were last brought to the front, the front one first. Saved tabs
    // not reopened yet were in front of those reopened (the restore goes from the back).
    for (std::size_t i = restoring_.size(); i > restore_next_; --i) settings_.open_tabs.push_back(restoring_[i - 1]);
    for (BrowserTab* tab : window_->tabs_by_activation())
        settings_.open_tabs.push_back(tab->session(!settings_.clear_history_at_exit));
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
    if (places_) places_->save_at_close();
    busy_check_.disconnect();
    memo_changes_.reset();
    for (BrowserTab* tab : window_->tabs()) window_->remove_tab(tab);
    window_->hide();
    exit_steps();
}

void PelkoApplication::exit_steps() {
    hold();  // until the engine has cleared what it was asked to
    if (notices_) notices_->stop();
    if (worker_) worker_->stop();
    empty_temp_folder(folders_.temp);
    store_.reset();
    const PrivacyChoices choices{settings_.clear_cookies_at_exit, settings_.clear_history_at_exit,
                                 settings_.clear_temporary_files_at_exit, settings_.clear_closed_tabs_at_exit};
    clear_private_data(choices, kClearingLimitMs, [this] {
        tarn::dlog() << "Exit\n";
        remove_window(*window_);
        release();
        quit();
    });
}

}  // namespace pelko
