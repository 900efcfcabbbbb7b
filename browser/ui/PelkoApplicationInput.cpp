// The application's gestures, keys, settings dialog and privacy clearing.
#include <glib.h>

#include <algorithm>
#include <filesystem>

#include "browser/prefs/DesktopEntry.h"
#include "browser/prefs/XdgAssociationStore.h"
#include "browser/settings/SharePasswordStore.h"
#include "browser/ui/PelkoApplication.h"
#include "browser/ui/commands/PageGestureInput.h"
#include "browser/ui/commands/TabFunctionRunner.h"
#include "browser/ui/dialogs/PrivacyClearDialog.h"
#include "browser/ui/prefs/SettingsDialog.h"
#include "foundation/fs/FileSystem.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// The privacy dialog waits this long for the engine before it reports done anyway.
constexpr unsigned kDialogClearingLimitMs = 30000;

}  // namespace

// Registers "app.settings" and "app.clear-private-data". The activate_action callback in
// RunTabFunction finds an action only after it is registered here, and answers false for any other
// name.
void PelkoApplication::add_actions() {
    add_action("settings", sigc::mem_fun(*this, &PelkoApplication::ShowSettingsDialog));
    add_action("clear-private-data", sigc::mem_fun(*this, &PelkoApplication::ShowPrivacyClearDialog));
}

void PelkoApplication::attach_tab_input(BrowserTab& tab) {
    // The callback holds a reference to the tab. RunTabFunction therefore checks that the tab is
    // still in the window before it uses it.
    PageGestureInput::attach(GTK_WIDGET(tab.gobj()), tab.view().native(), settings_,
                             [this, &tab](TabFunction function) { RunTabFunction(tab, function); });
}

void PelkoApplication::RunTabFunction(BrowserTab& tab, TabFunction function) {
    if (!window_ || closing_) return;
    const std::vector<BrowserTab*> open = window_->tabs();
    if (std::find(open.begin(), open.end(), &tab) == open.end()) return;  // closed meanwhile
    // The strip gives the runner callbacks, not snapshots. Because `tabs` reads the window's list
    // again at each call, tabs that the function itself closes are seen. `home_page` is copied as
    // it is now.
    TabFunctionRunner::Strip strip;
    strip.tabs = [this] { return window_->tabs(); };
    strip.close = [this](BrowserTab& closing) { CloseTab(closing); };
    strip.end_editing = [this] { EndEditing(); };
    strip.home_page = home_page_;
    // A name with no registered action activates nothing and yields false to the runner.
    strip.activate_action = [this](std::string_view name) {
        const Glib::ustring action(name.data(), name.size());
        if (!has_action(action)) return false;
        activate_action(action);
        return true;
    };
    TabFunctionRunner(tab, std::move(strip)).RunFunction(function);
}


void PelkoApplication::ShowSettingsDialog() {
    // Returns at once while another modal dialog runs or the exit has begun, so the dialog is
    // never stacked on another one or shown during closing.
    if (!window_ || closing_ || modal_dialog_ != nullptr) return;
    XdgAssociationStore associations(g_get_user_config_dir(), tarn::FileSystem::real());
    // The desktop can start only a Pelko it has an entry for.
    auto make_entry = [] {
        std::error_code ec;
        const std::string program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
        if (ec || !DesktopEntry::ensure(g_get_user_data_dir(), program, tarn::FileSystem::real()))
            tarn::dlog() << "No desktop entry for the associations\n";
    };
    // The dialog edits settings_ in place. The old login and TLS flag are kept first, so that a
    // change in either can be detected afterwards.
    const share::ShareAccess::Login old_login{settings_.user_name, settings_.share_password};
    const bool old_tls = settings_.share_tls;
    const bool accepted = SettingsDialog::edit(
        window_.get(), settings_, WebEngine::default_user_agent(), associations,
        [this](Gtk::Dialog& dialog) { return run_dialog(dialog); }, make_entry,
        options_.server ? share_server().text() : std::string());
    if (!accepted) return;
    // The password goes to the desktop's secret store, never into the settings file.
    if (settings_.share_password != old_login.password || settings_.user_name != old_login.user) {
        const std::string server = tarn::to_utf8(share_server().text());
        if (!settings_.user_name.empty() && !server.empty() &&
            !SharePasswordStore::save(server, tarn::to_utf8(settings_.user_name), settings_.share_password) &&
            !settings_.share_password.empty())
            show_message("パスワードをデスクトップの鍵束に保存できませんでした。この実行の間だけ使います。",
                         Gtk::MESSAGE_WARNING);
    }
    // For example, turning TLS on with the same login gives true, so a new share access is built
    // and handed to the worker below.
    const bool new_access =
        settings_.share_tls != old_tls ||
        share::ShareAccess::Login{settings_.user_name, settings_.share_password} != old_login;
    if (new_access) renew_share_access();
    // Live sharing, the sharing of local pages, TLS and the login take effect at once; a new
    // server or user name at the next start, as the page says.
    if (worker_ && notices_) {
        // Starts from the worker's current copy, so fields other than the two set here keep their
        // start-up values.
        share::ShareSettings share = worker_->mailbox().settings();
        share.live_sharing = settings_.live_sharing;
        share.access = access_;
        worker_->mailbox().set_settings(share);
        notices_->settings_changed();
        watch_open_pages();
    }
    refresh_status_panes();
    // These are pushed to the engine after every accepted dialog, even when they did not change.
    engine_->set_user_agent(tarn::to_utf8(settings_.user_agent));
    engine_->apply_download_flags(settings_.security_flags);
}

void PelkoApplication::ShowPrivacyClearDialog() {
    // Uses the same guard as the settings dialog.
    if (!window_ || closing_ || modal_dialog_ != nullptr) return;
    PrivacyClearDialog dialog(window_.get());
    // Any answer but OK leaves everything as it was. This includes the cancel that run_dialog
    // gives for a pending close.
    if (run_dialog(dialog) != Gtk::RESPONSE_OK) return;
    dialog.clear_and_wait([this](const PrivacyChoices& choices, std::function<void()> done) {
        // The dialog supplies the choices and its own completion. The engine gets up to 30 seconds
        // here, against 5 at exit.
        clear_private_data(choices, kDialogClearingLimitMs, std::move(done));
    });
}

void PelkoApplication::clear_private_data(const PrivacyChoices& choices, unsigned limit_ms,
                                          std::function<void()> done) {
    // The two callbacks clear the address history and the closed pages. The engine's share of the
    // clearing is done by PrivacyClearer.
    PrivacyClearer clearer(*engine_,
                           {[this] { clear_address_history(); }, [this] { ClearClosedPages(); }});
    clearer.clear(choices, limit_ms, std::move(done));
}

}  // namespace pelko
