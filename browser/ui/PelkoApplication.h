#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/app/AppFolders.h"
#include "browser/app/CommandLine.h"
#include "browser/app/MemoImportHost.h"
#include "browser/app/OpenPathHost.h"
#include "browser/app/WebProcessGroups.h"
#include "browser/input/TabFunction.h"
#include "browser/settings/AppSettings.h"
#include "browser/settings/PasswordProtector.h"
#include "browser/ui/MainLoopPoster.h"
#include "browser/ui/MainWindow.h"
#include "browser/ui/TabHost.h"
#include "browser/ui/bars/MemoBar.h"
#include "browser/ui/bars/MenuBarModel.h"
#include "browser/ui/commands/AppCommands.h"
#include "browser/ui/commands/MenuEditCommands.h"
#include "browser/ui/commands/ExportCommands.h"
#include "browser/ui/commands/KeyAssignmentInput.h"
#include "browser/ui/commands/PrivacyClearer.h"
#include "browser/ui/commands/ShareExchanges.h"
#include "browser/ui/dialogs/ReceivedMessageWindow.h"
#include "browser/ui/engine/PageBackup.h"
#include "browser/ui/engine/WebEngine.h"
#include "browser/ui/places/FaviconSource.h"
#include "browser/ui/places/NavigationHost.h"
#include "browser/ui/places/PlaceQuestions.h"
#include "browser/ui/places/PlacesController.h"
#include "layer/edit/EditModes.h"
#include "layer/render/StampFolder.h"
#include "layer/render/TileRenderer.h"
#include "layer/ui/LayerTools.h"
#include "layer/ui/ThreadWork.h"
#include "memo/LocalMemoStore.h"
#include "memo/StoreHost.h"
#include "share/view/SearchForm.h"
#include "share/worker/NoticeConnection.h"
#include "share/worker/ShareWorker.h"

namespace pelko {

// The browser's application object: one per process, unique per data folder on the
// session bus. A second start hands its address or file to the running one (which opens it)
// or only raises its window, then ends. Owns the settings, the engine, the local memo store,
// the share worker, the program-wide edit mode with its tools, the renderer of memo tiles
// and the main window. The edit mode is also the action "app.mode", whose string state is
// the mode's name; the edit commands are the actions "app.undo", "app.cut", "app.copy",
// "app.paste", "app.delete" and "app.clear-memos" (MenuEditCommands decides who answers
// them). User-interface thread only, except that the share worker posts through its
// MainLoopPoster.
class PelkoApplication : public Gtk::Application,
                         private memo::StoreHost,
                         private layer::EditModesHost,
                         private OpenPathHost,
                         private MemoImportHost,
                         private TabHost,
                         private NavigationHost,
                         private layer::LayerToolsHost,
                         private MemoBarHost {
public:
    // The home page when the start page cannot be written or found.
    static constexpr const char kBlankPage[] = "about:blank";
    // The shipped start page, as written for this run (see StartPage.h).
    const std::string& home_page() const { return home_page_; }

    static Glib::RefPtr<PelkoApplication> create(AppFolders folders, CommandLine options);
    ~PelkoApplication() override;

    // The application's operations on tabs.
    bool OpenPath(const std::string& text);  // Shift_JIS
    void OpenInNewTab(const std::string& address);
    BrowserTab* NewBlankTab();
    BrowserTab* ActiveTab() const;
    void NewWindow();
    void EndEditing();
    bool ImportMemoFile(const std::string& path);  // UTF-8

    // Closes a tab; its page becomes the first of the recently closed pages.
    void CloseTab(BrowserTab& tab);
    // The closing commands: every tab, those right or left of the active tab in the strip,
    // every other tab. The active tab stays in front.
    enum class CloseRange { All, Right, Left, Others };
    void CloseTabs(CloseRange range);
    // Opens the recently closed page at that position (0: the last one closed).
    void ReopenClosedPage(int position);
    // The privacy clearing: forgets the recently closed pages.
    void ClearClosedPages();

    // Closing the main window: commit and save everything, close the tabs, then exit.
    void close_main_window();

    // Address bar, favorites, history and closed pages, for the main window to place and
    // to fill its menus with; null before start-up. Its commands are application actions.
    PlacesController* places() { return places_.get(); }
    // Gestures, keys and the settings (actions app.settings and app.clear-private-data).
    // Runs one of the fourteen tab functions on a tab.
    void RunTabFunction(BrowserTab& tab, TabFunction function);
    // "Pelkoの設定": on OK the changes apply at once where they can (gestures, keys,
    // user agent, download flags for the next page); the file is written at close.
    void ShowSettingsDialog();
    // "個人情報の消去".
    void ShowPrivacyClearDialog();
    // What other parts of the program plug in: the handlers of hook commands
    // (AppCommands::set_hook), the menus (favorites section) and the window's slots. Null
    // before start-up.
    AppCommands* commands() { return commands_.get(); }
    MenuBarModel* menus() { return menus_.get(); }
    MainWindow* main_window() { return window_.get(); }
    const AppSettings& settings() const { return settings_; }
    // A question the user answers yes or no; tests replace the asker.
    void set_yes_no_asker(std::function<bool(const std::string&)> asker) { yes_no_asker_ = std::move(asker); }
    // Shows a page's source as plain text in a new tab (UTF-8).
    void show_source(const std::string& uri, const std::string& source);

protected:
    friend class AppCommands;
    PelkoApplication(AppFolders folders, CommandLine options);
    void on_startup() override;
    int on_command_line(const Glib::RefPtr<Gio::ApplicationCommandLine>& command_line) override;

private:
    bool start();
    void create_main_window();
    // Puts the address bar, the link bar and the panels into the window, and the favorites
    // into its menu.
    void place_places();
    // The commands that take a page with its memos out (pictures, memo files, mail, print),
    // the page backup and the link copy.
    void install_export_commands();
    void open_first_document(const std::string& target);
    // Opens the next saved tab of `restoring_`; its state follows a moment later.
    void restore_next_tab();
    void apply_restored_state();
    BrowserTab* add_new_tab(PageView* related, std::optional<TabId> opener);
    MenuEditCommands& edit_commands() { return *edit_commands_; }
    void commands_changed();
    bool check_busy();
    std::string write_drag_shortcut(int index);
    void collect_live_settings();
    void exit_steps();
    // Gestures and rocker clicks of a new tab's page, run on that tab.
    void attach_tab_input(BrowserTab& tab);
    void add_actions();
    // The clearing routine of the privacy dialog and of the exit; `done` runs on the main
    // loop when the engine has finished (or after `limit_ms`).
    void clear_private_data(const PrivacyChoices& choices, unsigned limit_ms, std::function<void()> done);
    // Empties the address history; a hook for the history list, which is not kept yet.
    void clear_address_history() {
        if (places_) places_->history().clear_at_exit();
    }
    void show_message(const std::string& text, Gtk::MessageType type);
    // Runs a modal dialog. A close that arrives meanwhile (a signal) cancels the dialog and
    // runs once the dialog's caller has finished with what it was doing.
    int run_dialog(Gtk::Dialog& dialog) override;
    void on_packages_received();
    void on_messages_received();
    // The windows of sharing (PelkoApplicationShare.cpp).
    bool confirm(const std::string& question);
    void refresh_status_panes();
    void on_status_pane_clicked(StatusBar::Pane pane);
    void create_share_windows();
    // The send procedure of instant messages, `recipient` preset (Shift_JIS).
    void send_instant_message(const std::string& recipient);
    bool can_send_messages() const;
    ShareServer share_server() const;
    // The share access of the settings now (TLS, the pinned certificates, the login); made
    // anew by `renew_share_access` when one of them changes.
    void renew_share_access();
    // What the share access last reported (an unknown or changed certificate, a refused
    // login, a refusal), shown once each: the fingerprint of an unknown certificate is put
    // to the user, who may pin it.
    void tell_share_trouble();
    // The password of the user on the server, from the desktop's secret store.
    void load_share_password();
    // The user put the address in the private area (`is_private` also keeps local pages).
    bool in_private_area(const std::string& address) const;
    // What the share worker and the notice connection read: the stored settings with the
    // command line's server.
    share::ShareSettings share_settings() const;
    // Tells the notice connection the addresses of the open pages and frames that are not
    // private (the active tab's first), when they changed.
    void watch_open_pages();
    // The notice connection heard changes: asks about the changed open pages, polls a waiting
    // message.
    void on_notices();

    // MemoBarHost
    std::vector<share::MemoBarPage> memo_bar_local_pages() override;
    void memo_bar_search(std::function<void(share::MemoBarSearch)> done) override;
    void memo_bar_open(const std::string& address, bool new_tab, std::optional<memo::ObjectId> memo) override;
    bool memo_bar_delete_page(const std::string& address) override;
    void memo_bar_delete_date(const std::string& date_text) override;
    // The local memos (from the memo folder's index) and, with a server set, the server's;
    // `done` shows the local ones while the server is still asked, then both.
    void search_memo_text(const share::MemoTextRequest& request, std::function<void(share::MemoBarSearch)> done);
    void create_edit_modes();
    void on_mode_action(const Glib::ustring& name);
    static gboolean on_unix_signal(gpointer self);

    // memo::StoreHost
    std::optional<ViewMetrics> active_view() const override;
    std::int32_t default_page_width() const override;
    bool is_private(const std::string& address) const override;
    void queue_server_delete(const std::string& address) override;
    bool positions_follow_server() const override;
    void run_later(unsigned delay_ms, std::function<void()> task) override;

    // layer::EditModesHost
    layer::PageLayer* active_layer() override;
    void commit_packages() override;
    void mode_changed(layer::EditMode mode) override;

    // OpenPathHost, MemoImportHost and TabHost share this one.
    void open_in_new_tab(const std::string& address) override { OpenInNewTab(address); }

    // OpenPathHost
    bool import_memo_file(const std::string& path) override { return ImportMemoFile(path); }
    void focus_active_layer() override;

    // MemoImportHost
    Answer ask(const std::string& question) override;
    void show_error(const std::string& message) override;

    // TabHost
    BrowserTab* new_tab_for_window(BrowserTab& opener) override;
    bool block_popups() const override { return settings_.block_popups; }
    bool block_script_errors() const override { return settings_.block_script_errors; }
    bool answer_authentication(BrowserTab& tab, WebKitAuthenticationRequest* request) override;
    void document_completed(BrowserTab& tab, const std::string& address) override;
    void navigation_committed(BrowserTab& tab, const std::string& address) override;
    void tab_changed(BrowserTab& tab) override;
    void busy_changed(BrowserTab& tab) override;
    void status_text(BrowserTab& tab, const std::string& text) override;
    void show_script_error(BrowserTab& tab, const PageView::ScriptError& error) override;
    bool ask_yes_no(const std::string& question) override;
    BrowserTab* find_tab(TabId id) override { return window_ ? window_->find_tab(id) : nullptr; }
    memo::LocalMemoStore& memo_store() override { return *store_; }
    layer::DrawTool* current_tool() const override { return modes_ ? modes_->current_tool() : nullptr; }
    std::string user_name() const override { return settings_.user_name; }
    std::uint32_t default_text_size() const override;
    layer::TileRenderer& tile_renderer() override { return *renderer_; }
    layer::BackgroundWork* anchor_work() override { return anchor_work_.get(); }
    void edit_state_changed() override;
    void tab_anchors_changed(BrowserTab& tab) override;
    void open_dropped(const std::string& path) override;
    void show_warning(const std::string& text) override { show_message(text, Gtk::MESSAGE_WARNING); }
    void bind_panel(BrowserTab& tab, int panel, const layer::ObjectRef& object) override;
    void unbind_panel() override;

    // layer::LayerToolsHost
    layer::TabLayer* active_tab_layer() override;
    Gtk::Window* dialog_parent() override { return window_.get(); }
    void edit_commands_changed() override;

    // NavigationHost (open_in_new_tab and focus_active_layer are shared with the hosts above)
    bool has_active_tab() const override { return ActiveTab() != nullptr; }
    void navigate_active_tab(const std::string& address) override;
    void open_path(const std::string& text) override { OpenPath(text); }
    std::optional<ActivePage> active_page() const override;

    AppFolders folders_;
    CommandLine options_;
    AppSettings settings_;
    std::string settings_path_;
    // Which tabs share a web process.
    WebProcessGroups processes_;
    std::unique_ptr<PasswordProtector> protector_;
    std::unique_ptr<WebEngine> engine_;
    std::unique_ptr<memo::LocalMemoStore> store_;
    std::unique_ptr<layer::StampFolder> stamps_;
    std::unique_ptr<layer::TileRenderer> renderer_;
    std::unique_ptr<layer::ThreadWork> anchor_work_;
    std::unique_ptr<layer::EditModes> modes_;
    std::unique_ptr<layer::LayerTools> tools_;
    Glib::RefPtr<Gio::SimpleAction> mode_action_;
    std::unique_ptr<MainLoopPoster> poster_;
    std::unique_ptr<share::ShareWorker> worker_;
    std::unique_ptr<share::NoticeConnection> notices_;
    std::shared_ptr<share::ServerTrust> trust_;
    std::shared_ptr<share::ShareAccess> access_;
    std::uint64_t trouble_told_ = 0;  // the serial of the last report shown
    bool telling_trouble_ = false;
    // The addresses the notice connection was last given.
    std::vector<std::string> watched_;
    std::string home_page_ = kBlankPage;
    std::unique_ptr<FaviconSource> icons_;
    std::unique_ptr<DelegatedQuestions> questions_;
    std::unique_ptr<PlacesController> places_;
    std::unique_ptr<KeyAssignmentInput> key_input_;
    std::unique_ptr<MenuBarModel> menus_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<AppCommands> commands_;
    std::unique_ptr<MenuEditCommands> edit_commands_;
    std::unique_ptr<ExportCommands> export_commands_;
    std::unique_ptr<PageBackup> page_backup_;
    std::function<bool(const std::string&)> yes_no_asker_;
    sigc::connection busy_check_;
    memo::ChangeNotice::Subscription memo_changes_;
    std::unique_ptr<ReceivedMessageWindow> received_;
    // The explorer bar's memo panel (the window owns it); null before the window is made.
    MemoBar* memo_bar_ = nullptr;
    // The search form as last sent: the next search starts from it (at today's date).
    std::optional<share::SearchForm> last_search_;
    std::string last_recipient_;
    bool send_enabled_ = false;
    // Expires with the application: answers of exchanges still running find nobody.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
    std::vector<guint> signal_sources_;
    bool started_ = false;
    bool first_document_done_ = false;
    bool closing_ = false;
    // Saved tabs being reopened at start: those from `restore_next_` on are not open yet,
    // and `restore_tab_` (when set) is open but still waits for its state. A close before
    // the end saves them as they were.
    std::vector<TabSession> restoring_;
    std::size_t restore_next_ = 0;
    BrowserTab* restore_tab_ = nullptr;
    Gtk::Dialog* modal_dialog_ = nullptr;
    bool close_pending_ = false;
};

}  // namespace pelko
