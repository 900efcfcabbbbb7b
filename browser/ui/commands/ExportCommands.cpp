/*
 * Carries the page-export commands from the menu to a written file, a mail or a print. Each
 * command starts on the active tab or after a save chooser, then goes on through asynchronous
 * steps (page capture, a script that reads the body margin, the printer, a child mail process)
 * whose callbacks return on the main loop. Each of these callbacks holds a copy of `alive_`, which
 * the destructor clears, so one that ends after this object is gone does nothing. Errors reach the
 * user through `show`, which uses the installed sink or else a modal error dialog. After each
 * modal dialog the tab is looked up again by id.
 */
#include "browser/ui/commands/ExportCommands.h"

#include <glib/gstdio.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "browser/app/MailAttachments.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/dialogs/ProgressWindow.h"
#include "browser/ui/engine/CaptureCover.h"
#include "browser/ui/engine/MemoPrinter.h"
#include "browser/ui/engine/PdfPreview.h"
#include "foundation/stream/DebugLog.h"
#include "layer/export/OverlayTemplate.h"
#include "layer/export/PageMemoFile.h"
#include "layer/ui/PageCapture.h"

namespace pelko {

namespace {

using layer::PageCapture;

// Longer stems are cut back to this many bytes, which leaves room for the extension added later.
constexpr std::size_t kMaxStemBytes = 200;

// The top margin of the page's body, for the overlay page; 0 when it cannot be read.
void read_body_margin(WebKitWebView* view, std::function<void(std::int32_t)> done) {
    // The body returns the body's computed top margin in pixels, or 0 when there is no body or
    // parseInt gives NaN.
    static constexpr char kScript[] =
        "const b = document.body; return b ? (parseInt(getComputedStyle(b).marginTop) || 0) : 0;";
    webkit_web_view_call_async_javascript_function(
        view, kScript, -1, nullptr, "pelko-export", nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes ownership of the continuation passed as user data, so it is freed whether or
            // not the call succeeded.
            std::unique_ptr<std::function<void(std::int32_t)>> next(
                static_cast<std::function<void(std::int32_t)>*>(data));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                                    result, &error);
            // A failed call is not reported: the margin stays 0, and a negative number is raised
            // to 0 below.
            g_clear_error(&error);
            std::int32_t margin = 0;
            if (value != nullptr) {
                if (jsc_value_is_number(value)) margin = std::max(0, jsc_value_to_int32(value));
                g_object_unref(value);
            }
            // Exceptions are caught here so they never unwind through the C callback.
            try {
                (*next)(margin);
            } catch (...) {
                tarn::dlog() << "Print with memo: step failed\n";
            }
        },
        new std::function<void(std::int32_t)>(std::move(done)));
}

// Shows the wait cursor on a window for as long as it lives.
class WaitCursor {
public:
    // With no window, or one not yet realized, nothing is set and the destructor has nothing to
    // restore.
    explicit WaitCursor(Gtk::Window* window) {
        if (window == nullptr || !window->get_window()) return;
        window_ = window->get_window();
        window_->set_cursor(Gdk::Cursor::create(window_->get_display(), "wait"));
    }
    ~WaitCursor() {
        if (window_) window_->set_cursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Glib::RefPtr<Gdk::Window> window_;
};

std::string with_extension(std::string path, const std::string& extension) {
    const std::string suffix = "." + extension;
    if (path.size() < suffix.size() || path.compare(path.size() - suffix.size(), suffix.size(), suffix) != 0)
        path += suffix;
    return path;
}

}  // namespace

ExportCommands::ExportCommands(ExportContext context) : context_(std::move(context)) {}

// Each pending callback holds a copy of this flag and tests it first, so none touches this object
// once it has been destroyed.
ExportCommands::~ExportCommands() { *alive_ = false; }

std::string ExportCommands::file_stem(const std::string& title) {
    std::string stem = layer::memo_file_stem(title);
    if (stem.size() > kMaxStemBytes) {
        // Steps back while the byte at the cut is a UTF-8 continuation byte, so the whole
        // character is dropped. For example, a 3-byte character at bytes 199 to 201 moves the cut
        // to 199, which leaves 199 bytes.
        std::size_t cut = kMaxStemBytes;
        // Not inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    // A title of dots only would name the folder itself or its parent.
    if (stem.find_first_not_of(". ") == std::string::npos) stem = "memo";
    return stem;
}

// An installed sink takes the message instead of a dialog; otherwise the dialog is modal,
// transient for the parent when there is one, and run through `run`.
void ExportCommands::show(const std::string& message) {
    if (message_sink_) {
        message_sink_(message);
        return;
    }
    Gtk::MessageDialog dialog(message, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
    if (Gtk::Window* parent = context_.parent ? context_.parent() : nullptr)
        dialog.set_transient_for(*parent);
    dialog.set_title("Pelko");
    run(dialog);
}

int ExportCommands::run(Gtk::Dialog& dialog) {
    // Without a `run_dialog` hook, `Gtk::Dialog::run` spins a nested main loop until a response
    // comes.
    return context_.run_dialog ? context_.run_dialog(dialog) : dialog.run();
}

BrowserTab* ExportCommands::tab_after_dialog(TabId id, BrowserTab* before) {
    // Without `find_tab` the pointer taken before the dialog comes back unchanged.
    return context_.find_tab ? context_.find_tab(id) : before;
}

std::optional<std::string> ExportCommands::choose_file(const std::string& title, const std::string& name,
                                                       const std::string& filter_name,
                                                       const std::string& pattern,
                                                       const std::string& extension) {
    Gtk::FileChooserDialog dialog(title, Gtk::FILE_CHOOSER_ACTION_SAVE);
    if (Gtk::Window* parent = context_.parent ? context_.parent() : nullptr)
        dialog.set_transient_for(*parent);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("保存", Gtk::RESPONSE_OK);
    dialog.set_do_overwrite_confirmation(true);
    dialog.set_current_name(name + "." + extension);
    auto filter = Gtk::FileFilter::create();
    filter->set_name(filter_name);
    filter->add_pattern(pattern);
    dialog.add_filter(filter);
    // A cancel, or closing the chooser, gives nullopt, and every caller then does nothing.
    if (run(dialog) != Gtk::RESPONSE_OK) return std::nullopt;
    return with_extension(dialog.get_filename(), extension);
}

const std::string& ExportCommands::print_folder() {
    // The folder is made once and cached; a failed mkdtemp leaves the cache empty, so the next
    // call tries again, and callers take empty as a failure.
    if (!print_folder_.empty()) return print_folder_;
    std::error_code ec;
    std::filesystem::create_directories(context_.temp_folder, ec);
    std::string pattern = context_.temp_folder + "/print-XXXXXX";
    // mkdtemp replaces the six X's in place and creates a folder of that unique name, so runs that
    // share the temp folder keep their print files apart.
    if (mkdtemp(pattern.data()) != nullptr) print_folder_ = pattern;
    return print_folder_;
}

// --- picture -------------------------------------------------------------------------------

void ExportCommands::save_page_image() {
    BrowserTab* tab = context_.active_tab();
    if (tab == nullptr) return;
    // The id is kept across the modal chooser, not the pointer.
    const TabId id = tab->id();
    const std::optional<std::string> path =
        choose_file("ページを画像にして保存", "WEBイメージ", "*.png", "*.png", "png");
    // The tab may have closed while the chooser was open.
    tab = tab_after_dialog(id, tab);
    if (path && tab != nullptr) save_page_image_to(*tab, *path, nullptr);
}

void ExportCommands::save_page_image_to(BrowserTab& tab, const std::string& path,
                                        std::function<void(bool)> done) {
    const layer::FrameDocument* top = tab.tab_layer().documents().top_document();
    // Every outcome passes through `report`: a cancel stays silent, too-large and every other
    // failure show their own message, and `done` gets true only for Written.
    auto report = [this, alive = alive_, done](PageCapture::Outcome outcome) {
        if (!*alive) return;
        const bool ok = outcome == PageCapture::Outcome::Written;
        if (outcome == PageCapture::Outcome::TooLarge)
            show(kPageTooLargeMessage);
        else if (!ok && outcome != PageCapture::Outcome::Cancelled)  // a cancel left nothing behind
            show(kImageSaveFailedMessage);
        if (done) done(ok);
    };
    if (top == nullptr) {
        // The no-page outcome is posted to idle so that `report`, as after a real capture, runs
        // only after this call returns.
        Glib::signal_idle().connect_once([report] { report(PageCapture::Outcome::NoPage); });
        return;
    }
    // While the page is visited a modal window shows the tiles done with キャンセル, and a
    // still picture of the view hides the scrolling underneath.
    auto capture = std::make_shared<std::weak_ptr<PageCapture>>();
    auto window = std::make_shared<ProgressWindow>(
        "ページを画像にして保存", context_.parent ? context_.parent() : nullptr, true, [capture] {
            if (auto running = capture->lock()) running->cancel();
        });
    // The cover sits in a shared slot so that `cover` and `uncover`, two separate callbacks, lay
    // down and take away the same one.
    auto cover = std::make_shared<std::unique_ptr<CaptureCover>>();
    // The view's overlay (the tab layer) is found again when the cover is laid: the view is
    // held, the tab may have gone.
    std::shared_ptr<GtkWidget> view(GTK_WIDGET(g_object_ref(tab.view().native())), g_object_unref);
    PageCapture::Request request{path, std::nullopt};
    request.progress = [window](std::int64_t count, std::int64_t total) {
        window->set_progress(count, total);
    };
    request.cover = [cover, view](cairo_surface_t* shown, std::function<void()> ready) {
        GtkWidget* parent = gtk_widget_get_parent(view.get());
        // With no overlay above the view the capture goes on uncovered, and `ready` is called at
        // once.
        if (parent == nullptr || !GTK_IS_OVERLAY(parent)) {
            ready();
            return;
        }
        *cover = std::make_unique<CaptureCover>(shown, std::move(ready));
        (*cover)->lay_over(*Glib::wrap(GTK_OVERLAY(parent)));
    };
    request.uncover = [cover] {
        if (*cover) (*cover)->take_away();
        cover->reset();
    };
    *capture = PageCapture::start(tab.view().native(), *top, context_.renderer, shown_packages(tab),
                                  std::move(request), [report, window](PageCapture::Outcome outcome) {
                                      window->dialog().hide();  // before any message
                                      report(outcome);
                                  });
}

// --- memo file and mail ---------------------------------------------------------------------

void ExportCommands::save_memo_file() {
    BrowserTab* tab = context_.active_tab();
    if (tab == nullptr) return;
    // A page without memos is refused with a message before the chooser opens.
    if (!tab->layer().PageHasMemos()) {
        show(kNoMemoMessage);
        return;
    }
    const TabId id = tab->id();
    const std::optional<std::string> path =
        choose_file("メールに添付できる形で保存", file_stem(tab->view().title_utf8()),
                    "Pelkoメモファイル(*.pmo)", "*.pmo", "pmo");
    tab = tab_after_dialog(id, tab);
    if (path && tab != nullptr) save_memo_file_to(*tab, *path);
}

bool ExportCommands::save_memo_file_to(BrowserTab& tab, const std::string& path) {
    const layer::FrameDocument* top = tab.tab_layer().documents().top_document();
    const std::vector<std::string> addresses =
        top != nullptr ? layer::page_memo_addresses(*top) : std::vector<std::string>{tab.view().location()};
    if (!layer::write_page_memo_file(path, addresses, context_.store)) {
        show(kMemoSaveFailedMessage);
        return false;
    }
    return true;
}

void ExportCommands::mail_with_memo() {
    if (BrowserTab* tab = context_.active_tab()) mail_memo_file(*tab, nullptr);
}

void ExportCommands::mail_memo_file(BrowserTab& tab, std::function<void(bool)> done) {
    auto finish = [done](bool ok) {
        // `done` is posted to idle on success and on failure alike.
        if (done) Glib::signal_idle().connect_once([done, ok] { done(ok); });
    };
    if (!tab.layer().PageHasMemos()) {
        show(kNoMemoMessage);
        finish(false);
        return;
    }
    // Errors from `create_directories` are ignored here and show up as a failed save below.
    const std::string folder = mail_attachment_folder(context_.data_folder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The same title gives the same name, so mailing a page again replaces its earlier attachment.
    const std::string path = folder + "/" + file_stem(tab.view().title_utf8()) + ".pmo";
    if (!save_memo_file_to(tab, path)) {
        finish(false);
        return;
    }
    const std::vector<std::string> argv = {"xdg-email", "--attach", path};
    auto exited = [this, alive = alive_, finish](bool ok) {
        if (!*alive) return;
        if (!ok) show(kMailFailedMessage);
        finish(ok);
    };
    if (mail_runner_)
        mail_runner_(argv, exited);
    else
        run_mail_program(argv, exited);
}

void ExportCommands::run_mail_program(const std::vector<std::string>& argv,
                                      std::function<void(bool)> exited) {
    // The pointers borrow the strings of `argv`, which outlive the synchronous spawn call; the
    // const_cast only fits the C signature.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    GPid pid = 0;
    GError* error = nullptr;
    // An argument vector, never a shell: the title in the file name is the page's text.
    if (!g_spawn_async(nullptr, args.data(), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                       nullptr, &pid, &error)) {
        tarn::dlog() << "Mail: " << (error != nullptr ? error->message : "cannot start") << "\n";
        g_clear_error(&error);
        // A spawn failure is still reported through `exited`, posted to idle like the other
        // outcomes.
        Glib::signal_idle().connect_once([exited] { exited(false); });
        return;
    }
    // With DO_NOT_REAP_CHILD the child is left to this watch, which reaps it and gets its wait
    // status; the destroy notify frees the continuation once the watch has gone.
    g_child_watch_add_full(
        G_PRIORITY_DEFAULT, pid,
        [](GPid child, gint status, gpointer data) {
            auto* next = static_cast<std::function<void(bool)>*>(data);
            g_spawn_close_pid(child);
            // Only a normal exit with status 0 counts as success; a signal, or exit status 3 for
            // example, gives false.
            const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            try {
                (*next)(ok);
            } catch (...) {
                tarn::dlog() << "Mail: handler failed\n";
            }
        },
        new std::function<void(bool)>(std::move(exited)),
        [](gpointer data) { delete static_cast<std::function<void(bool)>*>(data); });
}

// --- printing -------------------------------------------------------------------------------

void ExportCommands::print_with_memo(bool preview) {
    if (BrowserTab* tab = context_.active_tab()) print_page(*tab, preview, std::nullopt, nullptr);
}

void ExportCommands::print_selection() {
    BrowserTab* tab = context_.active_tab();
    // Without a selected area the command does nothing.
    if (tab == nullptr || !tab->layer().has_selected_area()) return;
    const layer::Box area = layer::Box::from(tab->layer().selected_area());
    // The area is kept in the coordinates of its document; the picture is of the top page.
    const layer::FrameDocument* top = tab->tab_layer().documents().top_document();
    if (top == nullptr) return;
    const layer::Box page = PageCapture::page_box(*top);
    // The selection's document is found by URL among the placed documents, moved by that
    // document's offset into page coordinates and clipped to its visible part: an area at (10,20)
    // in a frame placed at (100,300) becomes (110,320). Only the first match prints; with no match
    // nothing does.
    for (const layer::DocumentPlacement& place : layer::place_documents(*top, page.width(), page.height())) {
        if (place.url != tab->layer().selected_area_url()) continue;
        print_page(*tab, false, area.offset(place.offset_x, place.offset_y).intersect(place.clip), nullptr);
        return;
    }
}

// The store is held by reference and `find_tab` is copied; each call looks the tab up again by id,
// so once the tab has closed the stored packages answer.
layer::PackageLookup ExportCommands::shown_packages(BrowserTab& tab) const {
    memo::LocalMemoStore& store = context_.store;
    const std::function<BrowserTab*(TabId)> find = context_.find_tab;
    BrowserTab* given = &tab;
    const TabId id = tab.id();
    return [&store, find, given, id](const std::string& url) -> const memo::MemoPackage* {
        BrowserTab* now = find ? find(id) : given;
        return now != nullptr ? now->layer().shown_package_for(url) : store.package_for(url, false);
    };
}

void ExportCommands::print_page(BrowserTab& tab, bool preview, std::optional<layer::Box> area,
                                std::function<void(bool)> done) {
    // `fail` shows its message at once but posts `done` to idle.
    auto fail = [this, done](const char* message) {
        show(message);
        if (done) Glib::signal_idle().connect_once([done] { done(false); });
    };
    const layer::FrameDocument* top = tab.tab_layer().documents().top_document();
    const std::string folder = print_folder();
    if (top == nullptr || folder.empty()) {
        fail(kPrintFailedMessage);
        return;
    }
    // The wait cursor is shared into the callbacks and goes back when the last copy is dropped,
    // after a failure or once the printer has started.
    auto cursor = std::make_shared<WaitCursor>(context_.parent ? context_.parent() : nullptr);
    const std::string picture = folder + "/tmp.png";
    const layer::PackageLookup lookup = shown_packages(tab);
    const layer::Box box = area.value_or(PageCapture::page_box(*top));
    WebKitWebView* view = tab.view().native();
    // The geometry is copied because the tab's document may change or go while the script runs.
    const layer::FrameDocument geometry = *top;
    // The body's top margin first (whole pages only), then the picture, then the overlay
    // page, then the print.
    read_body_margin(view, [=, this, alive = alive_](std::int32_t margin) {
        if (!*alive) return;
        // Only a whole page is shifted by the body margin: with a margin of 8 a whole page gets
        // offset 8, a selected area 0.
        const std::int32_t offset = area ? 0 : margin;
        auto printed = [=, this](PageCapture::Outcome outcome) {
            if (!*alive) return;
            if (outcome != PageCapture::Outcome::Written) {
                (void)cursor;  // the wait cursor stays until the print is under way
                fail(outcome == PageCapture::Outcome::TooLarge ? kPageTooLargeMessage : kPrintFailedMessage);
                return;
            }
            const std::optional<layer::OverlayValues> values =
                layer::OverlayValues::for_picture(box.width(), box.height(), offset);
            const std::string overlay = folder + "/overlay.html";
            if (!values ||
                !layer::write_overlay_page(context_.program_folder + "/overlaysrc.html", overlay, *values)) {
                fail(kPrintFailedMessage);
                return;
            }
            const std::string pdf = folder + "/preview.pdf";
            Gtk::Window* parent = context_.parent ? context_.parent() : nullptr;
            MemoPrinter::start(overlay, preview ? MemoPrinter::Mode::Preview : MemoPrinter::Mode::Print,
                               parent, pdf, [=, this](bool ok) {
                                   if (!*alive) return;
                                   // Only a successful preview opens the PDF, through the
                                   // installed viewer or else `show_pdf`; `done` follows in each
                                   // case.
                                   if (preview && ok) {
                                       if (viewer_)
                                           viewer_(pdf);
                                       else
                                           show_pdf(pdf);
                                   }
                                   if (done) done(ok);
                               });
        };
        // The picture goes to tmp.png in this run's print folder, limited to the area when there
        // is one; each print reuses the same file names in that folder.
        PageCapture::start(view, geometry, context_.renderer, lookup, {picture, area}, printed);
    });
}

}  // namespace pelko
