#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/app/TabList.h"
#include "layer/export/PageComposer.h"
#include "layer/render/Box.h"
#include "memo/LocalMemoStore.h"

namespace layer {
class TileRenderer;
}

namespace pelko {

class BrowserTab;

inline constexpr const char kNoMemoMessage[] = "このサイトにメモは存在しません";
inline constexpr const char kMemoSaveFailedMessage[] = "メモの保存に失敗しました";
inline constexpr const char kImageSaveFailedMessage[] = "画像の保存に失敗しました";
inline constexpr const char kPageTooLargeMessage[] = "ページが大きすぎるため画像にできません";
inline constexpr const char kMailFailedMessage[] = "メールソフトを起動できませんでした";
inline constexpr const char kPrintFailedMessage[] = "印刷に失敗しました";

// What the export commands need of the application. The store and the renderer must outlive
// the commands; the functions are called on the UI thread.
struct ExportContext {
    std::function<BrowserTab*()> active_tab;
    std::function<Gtk::Window*()> parent;  // may answer null
    memo::LocalMemoStore& store;
    layer::TileRenderer& renderer;
    std::string data_folder;     // UTF-8
    std::string temp_folder;     // UTF-8, emptied at exit
    std::string program_folder;  // UTF-8, holds overlaysrc.html
    // Runs a modal dialog as the application runs every dialog (a close that arrives
    // meanwhile waits for it); empty: the dialog's own run.
    std::function<int(Gtk::Dialog&)> run_dialog = {};
    // The tab of an id, looked up again after a dialog (the tab may have closed meanwhile);
    // empty: tabs are taken to stay.
    std::function<BrowserTab*(TabId)> find_tab = {};
};

// The commands that take a page with its memos out of the browser: save as picture, save as
// memo file, mail the memo file, print or preview with memos (the whole page or the selected
// area). Every file is written through a temporary file renamed into place; a failure keeps
// the old file and shows a message. The print files go to a folder made for this run under
// the temp folder (never the shared program folder); mail attachments go to "mail" in the
// data folder, which the exit's clean-up of the temp folder does not empty, because the mail
// program may read them after this browser has ended; the start-up removes them a week
// later (`MailAttachments.h`). UI thread only.
class ExportCommands {
public:
    explicit ExportCommands(ExportContext context);
    ~ExportCommands();
    ExportCommands(const ExportCommands&) = delete;
    ExportCommands& operator=(const ExportCommands&) = delete;

    // The menu commands, on the active tab; without one they do nothing.
    void save_page_image();
    void save_memo_file();
    void mail_with_memo();
    void print_with_memo(bool preview);
    void print_selection();

    // The work behind them once a file is chosen. `done` (may be empty) runs from the main
    // loop with whether it succeeded; failures have shown their message by then.
    void save_page_image_to(BrowserTab& tab, const std::string& path, std::function<void(bool)> done);
    bool save_memo_file_to(BrowserTab& tab, const std::string& path);
    void mail_memo_file(BrowserTab& tab, std::function<void(bool)> done);
    void print_page(BrowserTab& tab, bool preview, std::optional<layer::Box> area,
                    std::function<void(bool)> done);

    // The folder of this run's print files (made on first use); empty when it cannot be made.
    const std::string& print_folder();

    // Replaceable outside pieces (tests): how a message reaches the user, how the mail
    // program is run (the argument vector; `exited` gets whether it ended with status 0),
    // and what shows a preview's PDF file.
    void set_message_sink(std::function<void(const std::string&)> sink) { message_sink_ = std::move(sink); }
    using MailRunner = std::function<void(const std::vector<std::string>&, std::function<void(bool)>)>;
    void set_mail_runner(MailRunner runner) { mail_runner_ = std::move(runner); }
    void set_viewer(std::function<void(const std::string&)> viewer) { viewer_ = std::move(viewer); }

    // The suggested file name of a page's memo file or picture: its title without the
    // characters file names cannot hold, cut to a length every file system takes; "memo"
    // when nothing is left.
    static std::string file_stem(const std::string& title);

private:
    // The memos as the tab shows them (placed by their anchors); the stored ones once the
    // tab closed.
    layer::PackageLookup shown_packages(BrowserTab& tab) const;
    void show(const std::string& message);
    int run(Gtk::Dialog& dialog);
    // The tab of `id` once a dialog has closed; null when it went meanwhile.
    BrowserTab* tab_after_dialog(TabId id, BrowserTab* before);
    std::optional<std::string> choose_file(const std::string& title, const std::string& name,
                                           const std::string& filter_name, const std::string& pattern,
                                           const std::string& extension);
    static void run_mail_program(const std::vector<std::string>& argv, std::function<void(bool)> exited);

    ExportContext context_;
    std::string print_folder_;
    std::function<void(const std::string&)> message_sink_;
    MailRunner mail_runner_;
    std::function<void(const std::string&)> viewer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelko
