#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>

#include "browser/app/TabList.h"
#include "browser/backup/BackupRunner.h"
#include "browser/ui/dialogs/ProgressWindow.h"

namespace pelko {

class BrowserTab;

inline constexpr const char kBackupFolderTitle[] = "保存するフォルダを選択してください";
inline constexpr const char kBackupIncompleteMessage[] = "一部のファイルを保存できませんでした";

// The page backup ("サーバのディレクトリ構成のままページをバックアップ") and the link copy
// ("選択部のURLをクリップボードにコピー") of a tab.
//
// The backup walks the page and its frames, then fetches the files of the page's own site
// one after another on a runner thread, each into the server's folders below the chosen
// folder, while a window shows the progress with a Cancel button. The UI thread never waits
// for a download: progress and the end arrive as idle callbacks. One backup at a time; a
// second waits for nothing and is refused while one runs. UI thread only.
class PageBackup {
public:
    struct Context {
        std::function<BrowserTab*()> active_tab;
        std::function<Gtk::Window*()> parent;  // may answer null
        std::function<std::string()> proxy;    // FileDownloader::Settings::proxy
        // As in ExportContext: the application's way to run a dialog, and a tab looked up
        // again by its id after one (empty: the dialog's own run; tabs taken to stay).
        std::function<int(Gtk::Dialog&)> run_dialog = {};
        std::function<BrowserTab*(TabId)> find_tab = {};
    };

    explicit PageBackup(Context context);
    ~PageBackup();
    PageBackup(const PageBackup&) = delete;
    PageBackup& operator=(const PageBackup&) = delete;

    // The menu commands on the active tab.
    void back_up();
    void copy_links();

    // Backs the tab's page up below `folder`; `done` (may be empty) runs from the main loop
    // with the runner's report. False when a backup is running already.
    bool back_up_to(BrowserTab& tab, const std::string& folder,
                    std::function<void(BackupRunner::Report)> done);
    // Puts the link addresses of the page's selections on the clipboard (nothing when there
    // are none); `done` gets the text.
    void copy_links_of(BrowserTab& tab, std::function<void(const std::string&)> done);

    bool running() const { return static_cast<bool>(runner_); }
    void set_message_sink(std::function<void(const std::string&)> sink) { message_sink_ = std::move(sink); }

private:
    struct Progress;
    void on_progress(std::size_t done, std::size_t total);
    void on_finished(BackupRunner::Report report);
    void show(const std::string& message);

    Context context_;
    std::unique_ptr<BackupRunner> runner_;
    std::unique_ptr<ProgressWindow> window_;
    std::function<void(BackupRunner::Report)> done_;
    std::function<void(const std::string&)> message_sink_;
    std::shared_ptr<PageBackup*> self_ = std::make_shared<PageBackup*>(this);
};

}  // namespace pelko
