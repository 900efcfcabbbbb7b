// The application's windows of sharing: the status bar's panes and their clicks.
#include <algorithm>

#include "browser/settings/SharePasswordStore.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/PelkoApplication.h"
#include "browser/ui/commands/BackgroundExchange.h"
#include "browser/ui/commands/ShareExchanges.h"
#include "browser/ui/dialogs/MemoSearchDialog.h"
#include "browser/ui/dialogs/SendMessageDialog.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/DisplayText.h"
#include "foundation/util/ShiftJis.h"
#include "layer/anchor/AnchorText.h"
#include "layer/edit/PageLayer.h"
#include "layer/ui/QuestionDialog.h"
#include "memo/Clock.h"
#include "memo/LocalMemoStore.h"
#include "memo/TextBoxObject.h"
#include "share/view/StatusTexts.h"
#include "share/worker/ShareActions.h"

namespace pelko {

namespace texts = share::status_texts;

namespace {

// Maps a memo object's type id to the short label that starts its line in the lost-memo list; any
// type id not listed falls back to the generic memo label.
const char* kind_label(std::uint32_t type) {
    switch (type) {
        case memo::kStroke:
            return "線";
        case memo::kTextBox:
            return "テキスト";
        case memo::kStamp:
            return "スタンプ";
        case memo::kPhoto:
            return "写真";
        case memo::kPrimitive:
            return "図形";
        case memo::kEffect:
            return "効果";
        default:
            return "メモ";
    }
}

// One line per memo of the page whose anchor was not found: its kind, its owner and the
// beginning of its text.
std::vector<std::string> lost_lines(const layer::PageLayer& layer) {
    std::vector<std::string> lines;
    for (const layer::ObjectRef& ref : layer.lost_objects()) {
        const memo::MemoObject* object = layer.find_object(ref);
        // A lost reference whose object the layer no longer finds is skipped, so the list can be
        // shorter than lost_objects().
        if (object == nullptr) continue;
        std::string line = kind_label(object->TypeId());
        // The owner is converted to UTF-8 and added in full-width parentheses only when it is
        // non-empty.
        if (!object->owner().empty()) line += "（" + tarn::to_utf8(object->owner()) + "）";
        if (object->TypeId() == memo::kTextBox) {
            // The text box's text is decoded into code points, so the cut below counts characters,
            // not UTF-8 bytes.
            const std::u32string text = layer::AnchorText::decode(
                tarn::to_utf8(static_cast<const memo::TextBoxObject&>(*object).text));
            std::string start;
            // Keeps at most 20 code points and stops at the first newline: "abc\ndef" gives "abc",
            // and a 30-character line gives its first 20.
            for (std::size_t i = 0; i < text.size() && i < 20 && text[i] != U'\n'; ++i) tarn::append_utf8(start, text[i]);
            line += "「" + start + "」";
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

// An installed yes_no_asker_ answers in place of the dialog. Unlike ask_yes_no, the dialog carries
// the share title and a warning icon. Only RESPONSE_YES counts as yes, so closing the dialog
// answers no.
bool PelkoApplication::confirm(const std::string& question) {
    if (yes_no_asker_) return yes_no_asker_(question);
    layer::QuestionDialog dialog(window_.get(), question, texts::kQuestionTitle, Gtk::MESSAGE_WARNING);
    return run_dialog(dialog) == Gtk::RESPONSE_YES;
}

// Recomputes the status panes, the memo bar's lost list and the send hook from the current state,
// so callers only need to call it after any change; it does nothing without a window or while
// closing.
void PelkoApplication::refresh_status_panes() {
    if (!window_ || closing_) return;
    // The worker and the notice connection post here after each exchange: a trouble they met
    // is told once the main loop is idle.
    if (access_ && access_->last_report().serial != trouble_told_)
        Glib::signal_idle().connect_once([this] { tell_share_trouble(); });
    // Several idle callbacks can be queued before one runs; tell_share_trouble compares the serial
    // again, so each report is told once.
    StatusBar& bar = window_->status_bar();
    BrowserTab* tab = ActiveTab();
    // A private-area address wins and ends the loop. A private address outside the area sets
    // LocalPage but lets later frames still win: frames [local page, private-area page] give
    // PrivateArea.
    texts::PagePrivacy privacy = texts::PagePrivacy::Shared;
    if (tab != nullptr)
        for (const std::string& address : tab->document_addresses()) {
            const std::string stored = memo::LocalMemoStore::store_address(address);
            if (!is_private(stored)) continue;
            // The user's own private area says so; a local page says why it is not shared.
            if (in_private_area(stored)) {
                privacy = texts::PagePrivacy::PrivateArea;
                break;
            }
            privacy = texts::PagePrivacy::LocalPage;
        }
    // Without a worker the pane shows Standby and Off.
    const share::ShareStatus status = worker_ ? worker_->status() : share::ShareStatus::Standby;
    const share::LiveState live = worker_ ? worker_->mailbox().live_state() : share::LiveState::Off;
    bar.set_pane_text(StatusBar::Pane::Share, texts::share_pane(privacy, status, live));
    // The buffering pane is always given true here.
    bar.set_pane_text(StatusBar::Pane::Buffering, texts::buffering_pane(true));
    const layer::PageLayer::WidthLock lock = tab != nullptr ? tab->layer().width_lock() : layer::PageLayer::WidthLock{};
    // Locked and Anchored map to their panes; every other state shows as Free.
    const texts::WidthPane width = lock.state == layer::PageLayer::WidthLock::Locked     ? texts::WidthPane::Locked
                                   : lock.state == layer::PageLayer::WidthLock::Anchored ? texts::WidthPane::Anchored
                                                                                          : texts::WidthPane::Free;
    bar.set_pane_text(StatusBar::Pane::PageWidth, texts::width_pane(width, lock.unanchored));
    // Without an active tab an empty vector clears the memo bar's lost list.
    if (memo_bar_ != nullptr) memo_bar_->show_lost(tab != nullptr ? lost_lines(tab->layer()) : std::vector<std::string>{});
    // Sending needs a user name and a server.
    const bool can_send = can_send_messages();
    // The hook is replaced only when the ability changes, as tracked by send_enabled_; an empty
    // function removes it. The hook reads last_recipient_ when it runs, not when it is set.
    if (commands_ && can_send != send_enabled_) {
        send_enabled_ = can_send;
        if (can_send)
            commands_->set_hook("send-instant-message", [this] { send_instant_message(last_recipient_); });
        else
            commands_->set_hook("send-instant-message", {});
    }
}

// The share pane asks before anything else, even without a tab. After a yes, each non-empty stored
// address of the tab that is not yet private joins settings_.private_area. The width pane acts
// only on a locked tab.
void PelkoApplication::on_status_pane_clicked(StatusBar::Pane pane) {
    BrowserTab* tab = ActiveTab();
    if (pane == StatusBar::Pane::Share) {
        if (!confirm(texts::kPrivateAreaQuestion) || tab == nullptr) return;
        for (const std::string& address : tab->document_addresses()) {
            const std::string stored = memo::LocalMemoStore::store_address(address);
            if (!stored.empty() && !is_private(stored)) settings_.private_area.push_back(stored);
        }
    } else if (pane == StatusBar::Pane::PageWidth && tab != nullptr &&
               tab->layer().width_lock().state == layer::PageLayer::WidthLock::Locked) {
        if (confirm(texts::kWidthQuestion)) {
            // The page's memos now belong to the width the tab shows, not the locked one.
            tab->layer().adopt_layout(tab->visible_width(), std::nullopt);
            commit_packages();
        }
    }
    // Runs after either branch, and after a refusal too, so the panes show the new settings.
    refresh_status_panes();
}

void PelkoApplication::tab_anchors_changed(BrowserTab& tab) {
    // Only the active tab's anchors affect the status bar and the lost list.
    if (&tab == ActiveTab()) refresh_status_panes();
}

// The host comes from share_server(), so a server given in the options counts even when the
// settings hold none.
bool PelkoApplication::can_send_messages() const {
    return !settings_.user_name.empty() && !share_server().host.empty();
}

// The option server and port each override the settings independently: an option port of 8080 with
// no option server gives the settings' address with port 8080. The current access_ goes along.
ShareServer PelkoApplication::share_server() const {
    return {options_.server ? tarn::to_sjis(*options_.server) : settings_.server_address,
            options_.port.value_or(settings_.server_port), access_};
}

// Without both a host and a user name the stored password is left as it is. A missing store entry
// gives an empty password. The store is keyed by the server text and the user name in UTF-8.
void PelkoApplication::load_share_password() {
    const ShareServer server = share_server();
    if (server.host.empty() || settings_.user_name.empty()) return;
    settings_.share_password =
        SharePasswordStore::load(tarn::to_utf8(server.text()), tarn::to_utf8(settings_.user_name))
            .value_or("");
}

// trust_ is made once and kept across renewals, so certificates pinned earlier stay pinned.
// access_ is replaced with the current login. Resetting trouble_told_ to 0 makes any report of the
// new access with a serial other than 0 get told.
void PelkoApplication::renew_share_access() {
    if (!trust_)
        trust_ = std::make_shared<share::ServerTrust>(folders_.data + "/" + share::ServerTrust::kFileName);
    access_ = std::make_shared<share::ShareAccess>(
        settings_.share_tls, trust_,
        share::ShareAccess::Login{settings_.user_name, settings_.share_password});
    trouble_told_ = 0;
}

void PelkoApplication::tell_share_trouble() {
    if (!access_ || closing_ || telling_trouble_) return;
    const share::ShareAccess::Report report = access_->last_report();
    if (report.serial == trouble_told_) return;
    // The serial is recorded before any dialog runs, so an idle call queued for the same report
    // returns at once.
    trouble_told_ = report.serial;
    const ShareServer server = share_server();
    const std::string where = tarn::to_utf8(server.text());
    // A dialog runs a main loop: a report that comes meanwhile waits for the next look.
    telling_trouble_ = true;
    using Trouble = share::ShareAccess::Trouble;
    switch (report.trouble) {
        case Trouble::UnknownCertificate:
            // Only a yes pins the certificate. If pin returns false, the user is told that the
            // trust lasts for this run only; a no does nothing.
            if (confirm(texts::unknown_certificate_question(where, report.detail)) &&
                !trust_->pin(server.host, server.port, report.detail))
                show_message("証明書を信頼したことを保存できませんでした。この実行の間だけ信頼します。",
                             Gtk::MESSAGE_WARNING);
            break;
        case Trouble::ChangedCertificate:
            // A changed certificate is only reported; nothing offers to trust it.
            show_message(texts::changed_certificate_message(where, report.detail), Gtk::MESSAGE_ERROR);
            break;
        case Trouble::LoginFailed:
            show_message(texts::kLoginFailedMessage, Gtk::MESSAGE_WARNING);
            break;
        case Trouble::TooManyAttempts:
            show_message(texts::kTooManyAttemptsMessage, Gtk::MESSAGE_WARNING);
            break;
        case Trouble::Refused:
            // The server's refusal text is shown as it came, converted to UTF-8.
            show_message(tarn::to_utf8(report.detail), Gtk::MESSAGE_WARNING);
            break;
        case Trouble::TlsFailed:
            // TLS failures only reach the debug log.
            tarn::dlog() << "TLS with the share server failed: " << report.detail << "\n";
            break;
        case Trouble::None:
            break;
    }
    telling_trouble_ = false;
}

// Snapshots what the worker needs; the server comes from share_server(), so option overrides
// apply, and the worker shares the same access_ object.
share::ShareSettings PelkoApplication::share_settings() const {
    share::ShareSettings share;
    const ShareServer server = share_server();
    share.server_address = server.host;
    share.server_port = server.port;
    share.check_time = settings_.message_check_seconds;
    share.user_name = settings_.user_name;
    share.live_sharing = settings_.live_sharing;
    share.access = access_;
    return share;
}

// Collects the stored addresses of every tab, drops empty and private ones and removes duplicates,
// with the active tab's first. notices_ hears only when the list differs from watched_.
void PelkoApplication::watch_open_pages() {
    if (!window_ || !notices_ || closing_) return;
    std::vector<std::string> addresses;
    auto add = [&](BrowserTab* tab) {
        if (tab == nullptr) return;
        // The committed address first: the documents report only once the page has loaded.
        std::vector<std::string> documents = tab->document_addresses();
        documents.insert(documents.begin(), tab->view().location());
        for (const std::string& address : documents) {
            std::string stored = memo::LocalMemoStore::store_address(address);
            if (stored.empty() || is_private(stored)) continue;
            // A linear search keeps the first-seen order, which decides which addresses fall
            // within the server's limit.
            if (std::find(addresses.begin(), addresses.end(), stored) == addresses.end())
                addresses.push_back(std::move(stored));
        }
    };
    // Beyond the server's limit only the first addresses are watched: the active page first.
    BrowserTab* active = ActiveTab();
    add(active);
    for (BrowserTab* tab : window_->tabs())
        if (tab != active) add(tab);
    // An unchanged list sends nothing to the notice connection.
    if (addresses == watched_) return;
    watched_ = addresses;
    notices_->set_addresses(std::move(addresses));
}

void PelkoApplication::on_notices() {
    if (!store_ || !worker_ || closing_) return;
    // Notices are taken out of the mailbox. A waiting message triggers an early poll, and the
    // watched pages they name are queried with the same watched_ list.
    const share::Notices notices = worker_->mailbox().take_notices();
    if (notices.message_waiting) worker_->poll_messages_soon();
    share::query_noticed_pages(*store_, *this, notices, watched_, worker_->requests());
}

void PelkoApplication::create_share_windows() {
    // The memo bar is made with make_managed; memo_bar_ keeps a plain pointer to it.
    auto* bar = Gtk::make_managed<MemoBar>(static_cast<MemoBarHost&>(*this));
    memo_bar_ = bar;
    window_->explorer_bar().set_panel(ExplorerBar::Panel::Memo, *bar);
    // Replying from the received-message window opens the send dialog only while sending is
    // possible.
    received_ = std::make_unique<ReceivedMessageWindow>([this](const std::string& sender) {
        if (can_send_messages()) send_instant_message(sender);
    });
}

void PelkoApplication::on_messages_received() {
    if (received_ && worker_ && !closing_) received_->deliver(worker_->mailbox().messages(), window_.get());
}

void PelkoApplication::send_instant_message(const std::string& recipient) {
    if (!can_send_messages()) return;
    const ShareServer server = share_server();
    // The user list is fetched asynchronously, guarded by alive_. The callback checks closing_
    // because the application may be shutting down by then. The server is captured by value, so
    // the list and the send use the same server.
    fetch_user_list(server, alive_, [this, server, recipient](std::vector<std::string> users) {
        if (closing_) return;
        // An empty list is reported, but the dialog still opens with the given recipient.
        if (users.empty()) show_message("ユーザー名リストの取得に失敗しました", Gtk::MESSAGE_WARNING);
        SendMessageDialog dialog(window_.get(), users, recipient);
        if (run_dialog(dialog) != Gtk::RESPONSE_OK) return;
        const share::InstantMessage message{settings_.user_name, dialog.recipient(), dialog.text()};
        // The recipient is remembered on OK, before the send's result is known.
        last_recipient_ = message.recipient;
        send_message(server, message, alive_, [this](bool sent) {
            if (!sent && !closing_) show_message("インスタントメッセージの送信に失敗しました", Gtk::MESSAGE_WARNING);
        });
    });
}

std::vector<share::MemoBarPage> PelkoApplication::memo_bar_local_pages() {
    // Without a store the memo bar gets no pages.
    if (!store_) return {};
    return share::memo_bar::local_pages(*store_);
}

void PelkoApplication::memo_bar_search(std::function<void(share::MemoBarSearch)> done) {
    // The previous search's fields are reused, but its date is reset to today: a search made on
    // another day keeps its other fields and gets today's year, month and day.
    share::SearchForm start = share::SearchForm::for_today(memo::now());
    if (last_search_) {
        const share::SearchForm today = start;
        start = *last_search_;
        start.year = today.year;
        start.month = today.month;
        start.day = today.day;
    }
    MemoSearchDialog dialog(window_.get(), start);
    const std::optional<share::SearchForm> form =
        dialog.run_form([this](Gtk::Dialog& shown) { return run_dialog(shown); });
    // A cancelled dialog returns without calling done.
    if (!form) return;
    last_search_ = form;
    if (form->mode == share::kSearchMemoText) {
        search_memo_text(form->memo_text_request(), std::move(done));
        return;
    }
    search_memos(share_server(), form->query(memo::now()), alive_,
                 [done = std::move(done)](std::optional<std::vector<share::SearchEntry>> found) {
                     done(share::memo_bar::search_outcome(found));
                 });
}

void PelkoApplication::search_memo_text(const share::MemoTextRequest& request,
                                        std::function<void(share::MemoBarSearch)> done) {
    namespace memo_bar = share::memo_bar;
    // Shared by the local and server callbacks and by show; the shared_ptr keeps it alive until
    // the last callback ends.
    struct Search {
        std::vector<memo::FoundPage> local;
        bool local_done = false;
        memo_bar::ServerPart server = memo_bar::ServerPart::NotAsked;
        share::MemoTextAnswer answer;
    };
    auto search = std::make_shared<Search>();
    const ShareServer server = share_server();
    // The server is asked only when a host is known; otherwise its part stays NotAsked.
    if (!server.host.empty()) search->server = memo_bar::ServerPart::Asking;
    // Runs on the main loop whenever a part is in: nothing before the local part.
    auto show = [this, search, done = std::move(done), max = request.max_results] {
        if (!search->local_done || closing_) return;
        share::MemoBarSearch outcome = memo_bar::memo_text_outcome(search->local, search->server, search->answer, max);
        // A page open in a tab shows its title.
        if (window_)
            for (share::MemoBarPage& page : *outcome.pages)
                for (BrowserTab* tab : window_->tabs())
                    if (memo::store_key(tab->view().location()) == memo::store_key(page.address)) {
                        page.title = tab->view().title_utf8();
                        break;
                    }
        done(outcome);
    };
    constexpr std::size_t kLinesPerPage = 3;
    if (memo::LocalMemoIndex* index = store_ ? store_->search_index() : nullptr) {
        index->search({request.text, request.authors, request.max_results}, kLinesPerPage,
                      [search, show, alive = std::weak_ptr<const bool>(alive_)](std::vector<memo::FoundPage> found) {
                          post_to_main_loop(
                              [search, show, found = std::move(found)]() mutable {
                                  search->local = std::move(found);
                                  search->local_done = true;
                                  show();
                              },
                              alive);
                      });
    } else {
        // Without a store or an index the local part counts as done with no pages.
        search->local_done = true;
    }
    if (search->server == memo_bar::ServerPart::Asking) {
        search_memo_text_on_server(server, request, store_ ? store_->folder() : std::string(), kLinesPerPage, alive_,
                                   [search, show](share::MemoTextAnswer answer) {
                                       search->answer = std::move(answer);
                                       search->server = memo_bar::ServerPart::Answered;
                                       show();
                                   });
    }
    // Here local_done is true only when there was no index; with an index, show runs from the
    // posted callback instead.
    if (search->local_done) show();
}

void PelkoApplication::memo_bar_open(const std::string& address, bool new_tab, std::optional<memo::ObjectId> memo) {
    // A new tab is used when asked for or when there is no active tab. Otherwise the active tab
    // navigates and editing ends.
    if (new_tab || ActiveTab() == nullptr) {
        OpenInNewTab(address);
    } else {
        navigate_active_tab(address);
        EndEditing();
    }
    // The memo is revealed in whichever tab is active afterwards, and only when an id was given.
    if (BrowserTab* tab = ActiveTab(); tab != nullptr && memo) tab->layer().reveal({address, *memo});
}

bool PelkoApplication::memo_bar_delete_page(const std::string& address) {
    if (!store_) return false;
    // Drops only the first cached package whose address matches exactly; returns false when there
    // is no store or no match.
    for (memo::MemoPackage* package : store_->cached())
        if (package->address == address) {
            store_->drop_package(*package);
            return true;
        }
    return false;
}

void PelkoApplication::memo_bar_delete_date(const std::string& date_text) {
    if (!store_) return;
    // Walks a copy of the cached list backwards, so dropping packages does not disturb the walk.
    // Packages with no objects are skipped, and a package is dropped when its time gives the same
    // date text.
    std::vector<memo::MemoPackage*> cached = store_->cached();
    for (auto it = cached.rbegin(); it != cached.rend(); ++it)
        if ((*it)->object_count() > 0 && share::memo_bar::date_text((*it)->time) == date_text)
            store_->drop_package(**it);
}

}  // namespace pelko
