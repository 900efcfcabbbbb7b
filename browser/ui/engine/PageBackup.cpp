/*
 * Backs up the active tab's page into a chosen folder, and copies the links of a page selection to
 * the clipboard. Both walk the page asynchronously and lock a weak pointer to self_ before
 * touching the object, so late replies to a destroyed PageBackup are dropped. A backup replaces
 * its placeholder BackupRunner with the real one once the page has been walked, and shows a
 * progress window whose cancel stops the runner. The runner's progress and finish reach the object
 * through post on the main loop. on_finished releases the runner and the window, warns about
 * failures that cancelling did not cause, and calls done.
 */
#include "browser/ui/engine/PageBackup.h"

#include "browser/backup/AddressRules.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/engine/PageWalker.h"
#include "foundation/stream/DebugLog.h"

namespace pelko {

namespace {

// Runs `work` on the main loop unless the backup has gone by then.
void post(const std::shared_ptr<PageBackup*>& self, std::function<void(PageBackup&)> work) {
    // Call holds the weak owner and the work. The destroy notify below deletes it once the idle
    // source is removed, which happens after the single run.
    struct Call {
        std::weak_ptr<PageBackup*> self;
        std::function<void(PageBackup&)> work;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* call = static_cast<Call*>(data);
            // The lock fails once the destructor has reset self_, so work still queued after
            // destruction is dropped.
            if (std::shared_ptr<PageBackup*> owner = call->self.lock()) {
                try {
                    call->work(**owner);
                } catch (...) {
                    tarn::dlog() << "Page backup: handler failed\n";
                }
            }
            return G_SOURCE_REMOVE;
        },
        new Call{self, std::move(work)}, [](gpointer data) { delete static_cast<Call*>(data); });
}

// Offers the text byte for byte: GTK's own text setter turns "\r\n" into "\n", and the
// lines of the link copy end in "\r\n".
void put_on_clipboard(const std::string& text) {
    const std::vector<Gtk::TargetEntry> targets = {Gtk::TargetEntry("text/plain;charset=utf-8"),
                                                   Gtk::TargetEntry("UTF8_STRING"),
                                                   Gtk::TargetEntry("text/plain")};
    // The bytes are served only when a program asks for them; the lambda keeps its own copy of the
    // text for that.
    Gtk::Clipboard::get()->set(
        targets,
        [text](Gtk::SelectionData& data, guint) {
            data.set(data.get_target(), 8, reinterpret_cast<const guint8*>(text.data()),
                     static_cast<int>(text.size()));
        },
        [] {});
}

}  // namespace

PageBackup::PageBackup(Context context) : context_(std::move(context)) {}

PageBackup::~PageBackup() {
    self_.reset();  // callbacks still queued find nobody
    // Resetting the runner ends its work only after self_ is gone, so any callback it still
    // delivers finds no owner.
    runner_.reset();
}

void PageBackup::show(const std::string& message) {
    // A message sink, when set, takes the text instead of a modal warning dialog.
    if (message_sink_) {
        message_sink_(message);
        return;
    }
    Gtk::MessageDialog dialog(message, false, Gtk::MESSAGE_WARNING, Gtk::BUTTONS_OK, true);
    if (Gtk::Window* parent = context_.parent ? context_.parent() : nullptr)
        dialog.set_transient_for(*parent);
    dialog.set_title("Pelko");
    if (context_.run_dialog)
        context_.run_dialog(dialog);
    else
        dialog.run();
}

void PageBackup::back_up() {
    BrowserTab* tab = context_.active_tab();
    // One backup at a time: while one is running, this does nothing.
    if (tab == nullptr || running()) return;
    Gtk::FileChooserDialog chooser(kBackupFolderTitle, Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    if (Gtk::Window* parent = context_.parent ? context_.parent() : nullptr)
        chooser.set_transient_for(*parent);
    chooser.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    chooser.add_button("選択", Gtk::RESPONSE_OK);
    // Only the id is kept across the modal chooser, because the tab pointer may be stale once it
    // returns.
    const TabId id = tab->id();
    const int response = context_.run_dialog ? context_.run_dialog(chooser) : chooser.run();
    if (response != Gtk::RESPONSE_OK) return;
    const std::string folder = chooser.get_filename();
    chooser.hide();
    // The tab may have closed while the chooser was open.
    if (context_.find_tab) tab = context_.find_tab(id);
    if (tab != nullptr) back_up_to(*tab, folder, nullptr);
}

bool PageBackup::back_up_to(BrowserTab& tab, const std::string& folder,
                            std::function<void(BackupRunner::Report)> done) {
    // Returns false without starting when a backup is already running; done is not called then.
    if (running()) return false;
    FileDownloader::Settings settings;
    WebKitWebView* view = tab.view().native();
    // The agent the engine itself sends, so servers answer as they answered the page.
    if (const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(view));
        agent != nullptr)
        settings.user_agent = agent;
    if (context_.proxy) settings.proxy = context_.proxy();
    // A placeholder runner marks the backup as running while the page is walked.
    runner_ = std::make_unique<BackupRunner>(folder, "", std::vector<std::string>{}, settings);
    done_ = std::move(done);
    walk_page(
        view, false,
        [weak = std::weak_ptr<PageBackup*>(self_), folder, settings](std::optional<WalkedDocument> page) {
            std::shared_ptr<PageBackup*> owner = weak.lock();
            if (!owner) return;
            PageBackup& self = **owner;
            // A failed walk, or a page without an address, ends the backup with an empty report,
            // so done still runs and the running state clears.
            if (!page || page->url.empty()) {
                self.on_finished({});
                return;
            }
            self.runner_ = std::make_unique<BackupRunner>(folder, site_root(page->url),
                                                          backup_addresses(*page), settings);
            self.window_ = std::make_unique<ProgressWindow>(
                "ページのバックアップ", self.context_.parent ? self.context_.parent() : nullptr, false,
                [&self] {
                    if (self.runner_) self.runner_->cancel();
                });
            std::weak_ptr<PageBackup*> again = owner;
            self.runner_->start(
                [again](std::size_t count, std::size_t total) {
                    // Runner callbacks are handed to post, which moves them onto the main loop and
                    // drops them once this object has gone.
                    if (auto live = again.lock())
                        post(live, [count, total](PageBackup& b) { b.on_progress(count, total); });
                },
                [again](BackupRunner::Report report) {
                    if (auto live = again.lock())
                        post(live, [report](PageBackup& b) { b.on_finished(report); });
                });
        });
    return true;
}

void PageBackup::on_progress(std::size_t done, std::size_t total) {
    if (window_) window_->set_progress(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
}

void PageBackup::on_finished(BackupRunner::Report report) {
    runner_.reset();  // the thread has delivered its last callback: the join is immediate
    window_.reset();
    // A cancelled backup shows no warning even when some files were missed.
    if (report.failed > 0 && !report.cancelled) show(kBackupIncompleteMessage);
    if (auto done = std::move(done_)) done(report);
}

void PageBackup::copy_links() {
    if (BrowserTab* tab = context_.active_tab()) copy_links_of(*tab, nullptr);
}

void PageBackup::copy_links_of(BrowserTab& tab, std::function<void(const std::string&)> done) {
    walk_page(tab.view().native(), true,
              [weak = std::weak_ptr<PageBackup*>(self_), done](std::optional<WalkedDocument> page) {
                  // Neither the clipboard nor done is touched once the object has gone.
                  if (weak.expired()) return;
                  const std::string text = page ? selection_link_text(*page) : std::string();
                  // Without links the clipboard keeps what it had.
                  if (!text.empty()) put_on_clipboard(text);
                  if (done) done(text);
              });
}

}  // namespace pelko
