// The application's operations on tabs: opening, closing and reopening them, running the tab
// functions, and its answers to what tabs ask (TabHost).
#include <filesystem>

#include "browser/app/InternetShortcut.h"
#include "browser/favorites/InternetShortcut.h"
#include "browser/ui/PelkoApplication.h"
#include "browser/ui/dialogs/LoginDialog.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/stream/FileStream.h"
#include "foundation/util/ShiftJis.h"
#include "layer/ui/QuestionDialog.h"
#include "share/worker/ShareActions.h"

namespace pelko {

void PelkoApplication::CloseTab(BrowserTab& tab) {
    if (!window_) return;
    // What is typed into the tab's text box is kept: editing ends while the tab is whole.
    tab.end_editing();
    // The places own the list of closed pages; the menu shows it.
    places_->tab_closed(tab.view().title(), tab.view().location());
    menus_->set_closed_pages(places_->closed_pages().entries());
    processes_.remove(tab.id());
    window_->remove_tab(&tab);
    // With no tab left the address box empties: the address bar follows the active tab.
    commands_changed();
    watch_open_pages();
}

void PelkoApplication::CloseTabs(CloseRange range) {
    if (!window_) return;
    BrowserTab* active = ActiveTab();
    if (active == nullptr) return;
    const TabList& list = window_->tab_list();
    std::vector<TabId> closing;
    switch (range) {
        case CloseRange::All:
            closing = list.strip_order();
            break;
        case CloseRange::Right:
            closing = list.right_of(active->id());
            break;
        case CloseRange::Left:
            closing = list.left_of(active->id());
            break;
        case CloseRange::Others:
            closing = list.others_than(active->id());
            break;
    }
    for (TabId id : closing)
        if (BrowserTab* tab = window_->find_tab(id)) CloseTab(*tab);
    if (range != CloseRange::All) window_->activate_tab(window_->find_tab(active->id()));
}

void PelkoApplication::ReopenClosedPage(int position) {
    if (position >= 0 && places_) places_->reopen_closed(static_cast<std::size_t>(position));
}

void PelkoApplication::ClearClosedPages() {
    if (!places_) return;
    places_->clear_closed_pages();
    if (menus_) menus_->set_closed_pages(places_->closed_pages().entries());
}

void PelkoApplication::commands_changed() {
    if (commands_ && !closing_) commands_->update();
    refresh_status_panes();
}

bool PelkoApplication::check_busy() {
    if (!window_) return false;
    bool busy = false;
    for (BrowserTab* tab : window_->tabs()) busy = busy || tab->view().busy();
    if (!busy) window_->set_busy(false);
    return true;
}

std::string PelkoApplication::write_drag_shortcut(int index) {
    if (!window_) return {};
    const std::optional<TabId> id = window_->tab_list().at(index);
    BrowserTab* tab = id ? window_->find_tab(*id) : nullptr;
    if (tab == nullptr || tab->view().location().empty()) return {};
    const std::string name = shortcut_file_name(tab->view().title_utf8(), tab->view().location_utf8());
    const std::string path = folders_.temp + "/" + name;
    try {
        tarn::FileStream out(path, tarn::Write | tarn::Binary);
        const std::string text = shortcut_bytes(tab->view().location());
        out.write(text.data(), text.size());
    } catch (const std::exception& error) {
        tarn::dlog() << "Tab shortcut: " << error.what() << "\n";
        return {};
    }
    return path;
}

void PelkoApplication::show_source(const std::string& uri, const std::string& source) {
    BrowserTab* tab = NewBlankTab();
    if (tab == nullptr) return;
    webkit_web_view_load_plain_text(tab->view().native(), source.c_str());
    tarn::dlog() << "Source of " << tarn::to_sjis(uri) << "\n";
}

BrowserTab* PelkoApplication::new_tab_for_window(BrowserTab& opener) {
    if (!window_ || closing_) return nullptr;
    EndEditing();
    return add_new_tab(&opener.view(), opener.id());
}

bool PelkoApplication::answer_authentication(BrowserTab&, WebKitAuthenticationRequest* request) {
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
    const char* host = webkit_authentication_request_get_host(request);
    const char* realm = webkit_authentication_request_get_realm(request);
    // The request stays ours until answered, also while the dialog runs the main loop.
    g_object_ref(request);
    LoginDialog dialog(window_.get(), host != nullptr ? host : "", realm != nullptr ? realm : "",
                       webkit_authentication_request_is_retry(request));
    if (run_dialog(dialog) == Gtk::RESPONSE_OK) {
        WebKitCredential* credential = webkit_credential_new(dialog.user().c_str(), dialog.password().c_str(),
                                                             WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
        webkit_authentication_request_authenticate(request, credential);
        webkit_credential_free(credential);
    } else {
        webkit_authentication_request_cancel(request);
    }
    g_object_unref(request);
    return true;
}

void PelkoApplication::document_completed(BrowserTab& tab, const std::string& address) {
    tarn::dlog() << "DocumentComplete " << address << "\n";
    window_->update_tab(tab);
    busy_changed(tab);
    if (places_) {
        places_->page_completed(address);
        if (&tab == ActiveTab()) places_->show_address(address);
    }
    if (address.empty() || !store_ || !worker_) return;
    // The frames are known now.
    watch_open_pages();
    std::vector<std::string> addresses = tab.document_addresses();
    if (addresses.empty()) addresses.push_back(address);
    // The top document was asked about when its load began.
    if (addresses.size() > 1 && addresses.front() == address) addresses.erase(addresses.begin());
    else if (addresses.size() == 1 && addresses.front() == address) return;
    share::query_loaded_page(*store_, *this, addresses, worker_->requests());
}

void PelkoApplication::navigation_committed(BrowserTab& tab, const std::string& address) {
    if (!window_) return;
    window_->update_tab(tab);
    // The address box follows the active tab; the history records pages when they complete.
    if (places_ && &tab == ActiveTab()) places_->show_address(address);
    watch_open_pages();
    // The server is asked as the load begins: memos that arrive before the page paints lay
    // it out at their width without a second layout.
    if (!address.empty() && store_ && worker_) share::query_loaded_page(*store_, *this, {address}, worker_->requests());
}

void PelkoApplication::tab_changed(BrowserTab& tab) {
    if (!window_) return;
    window_->update_tab(tab);
    if (&tab == ActiveTab()) commands_changed();
}

void PelkoApplication::busy_changed(BrowserTab& tab) {
    if (!window_ || &tab != ActiveTab()) return;
    window_->set_busy(tab.view().busy());
    commands_changed();
}

void PelkoApplication::status_text(BrowserTab& tab, const std::string& text) {
    if (window_ && &tab == ActiveTab()) window_->status_bar().set_message(text);
}

void PelkoApplication::show_script_error(BrowserTab& tab, const PageView::ScriptError& error) {
    if (!window_ || closing_) return;
    // Not modal: a page with many errors must not hold the browser.
    auto* dialog = new Gtk::MessageDialog(*window_, "このページでスクリプトエラーが発生しました。", false,
                                          Gtk::MESSAGE_WARNING, Gtk::BUTTONS_OK, false);
    dialog->set_title("スクリプトエラー");
    dialog->set_secondary_text("ライン: " + std::to_string(error.line) + "\n文字: " + std::to_string(error.column) +
                               "\nエラー: " + error.message + "\nURL: " +
                               (error.source.empty() ? tab.view().location_utf8() : error.source));
    dialog->signal_response().connect([dialog](int) { delete dialog; });
    dialog->show();
}

bool PelkoApplication::ask_yes_no(const std::string& question) {
    if (yes_no_asker_) return yes_no_asker_(question);
    layer::QuestionDialog dialog(window_.get(), question);
    return run_dialog(dialog) == Gtk::RESPONSE_YES;
}

}  // namespace pelko
