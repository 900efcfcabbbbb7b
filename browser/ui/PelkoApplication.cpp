#include "browser/ui/PelkoApplication.h"

#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "browser/app/EngineVersion.h"
#include "browser/app/InstanceName.h"
#include "browser/app/MailAttachments.h"
#include "browser/app/MemoFileImport.h"
#include "browser/app/OpenPath.h"
#include "browser/app/ProxyChoice.h"
#include "browser/app/StartPage.h"
#include "browser/app/StartupDefaults.h"
#include "browser/app/TargetPath.h"
#include "browser/settings/SettingsFile.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"
#include "memo/Clock.h"
#include "share/worker/ShareActions.h"

namespace pelko {

namespace {

// Pause between two restored tabs, so each is the active one when its state is applied.
constexpr unsigned kRestorePauseMs = 100;
// Tabs that share one web process. A process costs tens of MiB of its own; sharing it among
// a few tabs keeps that down, while a page that hangs or crashes takes only its group along
// and a busy page slows only the few tabs beside it.
constexpr std::size_t kTabsPerWebProcess = 5;

}  // namespace

Glib::RefPtr<PelkoApplication> PelkoApplication::create(AppFolders folders, CommandLine options) {
    return Glib::RefPtr<PelkoApplication>(new PelkoApplication(std::move(folders), std::move(options)));
}

PelkoApplication::PelkoApplication(AppFolders folders, CommandLine options)
    : Gtk::Application(instance_name(folders.data, folders.data_overridden),
                       Gio::APPLICATION_HANDLES_COMMAND_LINE),
      folders_(std::move(folders)),
      options_(std::move(options)),
      settings_path_(folders_.data + "/" + kSettingsFileName),
      processes_(kTabsPerWebProcess) {}

PelkoApplication::~PelkoApplication() {
    for (guint source : signal_sources_) g_source_remove(source);
    if (notices_) notices_->stop();
    if (worker_) worker_->stop();
}

void PelkoApplication::on_startup() {
    Gtk::Application::on_startup();
    started_ = start();
    if (started_) add_actions();
}

bool PelkoApplication::start() {
    if (!engine_version_supported(webkit_get_major_version(), webkit_get_minor_version())) {
        show_message(kEngineTooOldMessage, Gtk::MESSAGE_ERROR);
        return false;
    }
    std::string error;
    if (!folders_.create(error)) {
        show_message("Pelko: " + error, Gtk::MESSAGE_ERROR);
        return false;
    }
    remove_old_mail_attachments(mail_attachment_folder(folders_.data), memo::now());
    protector_ = std::make_unique<PasswordProtector>(PasswordProtector::default_store(folders_.data));
    LoadSettings(settings_path_, settings_, *protector_);
    const std::string memo_folder = apply_startup_defaults(settings_, folders_.data, platform_logon_name());
    std::error_code ec;
    std::filesystem::create_directories(memo_folder, ec);

    engine_ = std::make_unique<WebEngine>(folders_.data, folders_.web_extensions);
    engine_->set_user_agent(tarn::to_utf8(settings_.user_agent));
    engine_->apply_download_flags(settings_.security_flags);
    engine_->apply_proxy(ProxyChoice::from_settings(settings_));
    // The memo bar searches the local memos' text through the memo folder's index.
    store_ = std::make_unique<memo::LocalMemoStore>(memo_folder, static_cast<memo::StoreHost&>(*this),
                                                    tarn::FileSystem::real(),
                                                    memo::LocalMemoStore::Options{.search_index = true});
    stamps_ = std::make_unique<layer::StampFolder>(folders_.program + "/stamp");
    renderer_ = std::make_unique<layer::TileRenderer>(stamps_.get());
    anchor_work_ = std::make_unique<layer::ThreadWork>();
    create_edit_modes();

    // The address history, the favorites order and their commands.
    icons_ = std::make_unique<FaviconSource>(engine_->context());
    questions_ =
        std::make_unique<DelegatedQuestions>([this](Gtk::Dialog& dialog) { return run_dialog(dialog); });
    places_ = std::make_unique<PlacesController>(tarn::FileSystem::real(), folders_.data, folders_.favorites,
                                                 settings_, static_cast<NavigationHost&>(*this), *questions_,
                                                 icons_.get());
    places_->load();
    places_->add_actions(*this);

    create_main_window();
    // Whether any tab still loads is checked now and then, as a page may never say it ended.
    busy_check_ = Glib::signal_timeout().connect_seconds(sigc::mem_fun(*this, &PelkoApplication::check_busy), 5);
    // The panes follow the active page's memos as the store announces their changes.
    memo_changes_ = store_->subscribe([this](const std::string& key) {
        if (BrowserTab* tab = ActiveTab(); tab != nullptr && tab->layer().FindDocumentByUrl(key) != nullptr)
            refresh_status_panes();
    });

    load_share_password();
    renew_share_access();
    const share::ShareSettings share = share_settings();
    const std::string server = tarn::to_utf8(share_server().text());
    if (std::string start_page = write_start_page(folders_.program, folders_.data, server); !start_page.empty())
        home_page_ = std::move(start_page);
    poster_ = std::make_unique<MainLoopPoster>(MainLoopPoster::Handlers{[this] { on_packages_received(); },
                                                                        [this] { on_messages_received(); },
                                                                        [this] { refresh_status_panes(); },
                                                                        [this] { on_notices(); }});
    worker_ = std::make_unique<share::ShareWorker>(*poster_, share);
    notices_ = std::make_unique<share::NoticeConnection>(*poster_, worker_->mailbox());
    if (!notices_->start()) tarn::dlog() << "Notice connection did not start\n";
    if (!worker_->start()) tarn::dlog() << "Share worker did not start\n";
    // Changes an earlier run could not send go now. Without a server they wait, and pages
    // changed meanwhile are not kept for a server set later.
    store_->set_sharing(!share.server_address.empty());
    if (!share.server_address.empty() && store_->load_unsent() > 0) commit_packages();

    for (int signal_number : {SIGTERM, SIGINT})
        signal_sources_.push_back(g_unix_signal_add(signal_number, &PelkoApplication::on_unix_signal, this));
    tarn::dlog() << "Started\n";
    return true;
}

void PelkoApplication::create_edit_modes() {
    modes_ = std::make_unique<layer::EditModes>(static_cast<layer::EditModesHost&>(*this));
    tools_ = std::make_unique<layer::LayerTools>(static_cast<layer::LayerToolsHost&>(*this), *modes_,
                                                 renderer_->painter(), stamps_.get());
    mode_action_ = add_action_radio_string("mode", sigc::mem_fun(*this, &PelkoApplication::on_mode_action),
                                           Glib::ustring(std::string(layer::mode_name(layer::EditMode::Browse))));
    set_accels_for_action("app.mode('browse')", {"Escape"});
}

void PelkoApplication::on_mode_action(const Glib::ustring& name) {
    if (closing_ || !modes_) return;
    if (std::optional<layer::EditMode> mode = layer::mode_from_name(name.raw())) modes_->switch_to(*mode);
}

void PelkoApplication::create_main_window() {
    menus_ = std::make_unique<MenuBarModel>();
    window_ = std::make_unique<MainWindow>([this] { close_main_window(); }, menus_->menu_bar(), *menus_);
    // Undo, cut, copy, paste, delete and clear are the memos' in a drawing mode and the
    // page's or the focused field's while browsing.
    edit_commands_ = std::make_unique<MenuEditCommands>(*window_, tools_->commands());
    if (tools_) tools_->panels().set_show([this](Gtk::Widget* panel) {
        if (window_) window_->draw_bar().set_panel(panel);
    });
    // Where the focus is decides who answers the edit commands.
    window_->signal_set_focus().connect([this](Gtk::Widget*) { commands_changed(); });
    // Bringing a tab to the front ends editing; the address box shows that tab's page.
    window_->signal_tab_switched().connect([this] {
        if (closing_) return;
        EndEditing();
        BrowserTab* tab = ActiveTab();
        places_->show_address(tab != nullptr ? tab->view().location() : std::string());
        window_->set_busy(tab != nullptr && tab->view().busy());
        commands_changed();
        watch_open_pages();
    });
    window_->signal_close_tab().connect([this](BrowserTab& tab) { CloseTab(tab); });
    create_share_windows();
    window_->status_bar().signal_pane_clicked().connect([this](StatusBar::Pane pane) { on_status_pane_clicked(pane); });
    window_->signal_file_dropped().connect([this](const std::string& path) { OpenInNewTab(tarn::to_sjis(path)); });
    window_->tab_strip().set_drag_file_maker([this](int index) { return write_drag_shortcut(index); });
    add_window(*window_);
    commands_ = std::make_unique<AppCommands>(*this);
    // Commands answered by parts that exist: their hooks get the handlers back.
    commands_->set_hook("settings", [this] { ShowSettingsDialog(); });
    commands_->set_hook("clear-private-data", [this] { ShowPrivacyClearDialog(); });
    place_places();
    install_export_commands();
    menus_->set_closed_pages(places_->closed_pages().entries());
    menus_->set_proxies(settings_.proxy_list);
    window_->apply_settings(settings_);
    window_->show();
    key_input_ = std::make_unique<KeyAssignmentInput>(GTK_WINDOW(window_->gobj()), settings_, [this](TabFunction function) {
        if (BrowserTab* tab = ActiveTab()) RunTabFunction(*tab, function);
    });
    commands_changed();
}

void PelkoApplication::place_places() {
    // The places' widgets stay owned by the places, which outlive the window.
    window_->address_bar_slot().pack_start(places_->address_bar(), Gtk::PACK_EXPAND_WIDGET);
    window_->link_bar_slot().pack_start(places_->link_bar(), Gtk::PACK_EXPAND_WIDGET);
    places_->address_bar().show();
    places_->link_bar().show();
    window_->explorer_bar().set_panel(ExplorerBar::Panel::Favorites, places_->favorites_panel());
    window_->explorer_bar().set_panel(ExplorerBar::Panel::History, places_->history_panel());
    if (Gtk::MenuItem* favorites = window_->menu_bar_item(MenuBarModel::kFavoritesMenu))
        places_->fill_favorites_when_opened(*favorites);
    // The box copies, cuts and pastes its own text ahead of the page's edit commands.
    window_->signal_key_press_event().connect(
        [this](GdkEventKey* event) { return places_->address_bar().handles_key(event); }, false);
}

void PelkoApplication::install_export_commands() {
    export_commands_ = std::make_unique<ExportCommands>(ExportContext{
        [this] { return ActiveTab(); }, [this]() -> Gtk::Window* { return window_.get(); }, *store_, *renderer_,
        folders_.data, folders_.temp, folders_.program, [this](Gtk::Dialog& dialog) { return run_dialog(dialog); },
        [this](TabId id) { return find_tab(id); }});
    ExportCommands& exports = *export_commands_;
    commands_->set_hook("save-page-image", [&exports] { exports.save_page_image(); });
    commands_->set_hook("save-memo-file", [&exports] { exports.save_memo_file(); });
    commands_->set_hook("mail-with-memo", [&exports] { exports.mail_with_memo(); });
    commands_->set_hook("print-with-memo", [&exports] { exports.print_with_memo(false); });
    commands_->set_hook("print-preview-with-memo", [&exports] { exports.print_with_memo(true); });
    commands_->set_hook("print-selection", [&exports] { exports.print_selection(); });

    page_backup_ = std::make_unique<PageBackup>(PageBackup::Context{
        [this] { return ActiveTab(); }, [this]() -> Gtk::Window* { return window_.get(); },
        [this]() -> std::string {
            if (settings_.proxy_mode == 1) return "direct";
            if (settings_.proxy_mode == 2 && settings_.proxy_index >= 0 &&
                static_cast<std::size_t>(settings_.proxy_index) < settings_.proxy_list.size())
                return settings_.proxy_list[static_cast<std::size_t>(settings_.proxy_index)];
            return {};
        },
        [this](Gtk::Dialog& dialog) { return run_dialog(dialog); }, [this](TabId id) { return find_tab(id); }});
    PageBackup& backup = *page_backup_;
    commands_->set_hook("page-backup", [&backup] { backup.back_up(); });
    commands_->set_hook("copy-link-addresses", [&backup] { backup.copy_links(); });
}

int PelkoApplication::on_command_line(const Glib::RefPtr<Gio::ApplicationCommandLine>& command_line) {
    if (!started_) return 1;
    int argc = 0;
    char** argv = command_line->get_arguments(argc);
    std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    g_strfreev(argv);
    std::string error;
    std::optional<CommandLine> parsed = CommandLine::parse(arguments, error);
    if (!parsed) {
        command_line->printerr("pelko: " + error + "\n");
        return 2;
    }
    const std::string target = resolve_target(parsed->target, command_line->get_cwd());
    if (!first_document_done_) {
        first_document_done_ = true;
        open_first_document(target);
        return 0;
    }
    if (closing_) return 0;  // the window is on its way out; raising it would undo that
    window_->present();
    // Opened from the main loop, so that the second start ends now even when opening asks
    // the user something.
    if (!target.empty())
        Glib::signal_idle().connect_once([this, target] {
            if (!closing_) OpenPath(tarn::to_sjis(target));
        });
    return 0;
}

void PelkoApplication::open_first_document(const std::string& target) {
    if (!target.empty()) {
        OpenPath(tarn::to_sjis(target));
    } else if (settings_.open_last && !settings_.open_tabs.empty()) {
        // Saved front first: the back one opens first, so that each tab opened later comes
        // in front of it and the next save lists them as they were.
        restoring_.assign(settings_.open_tabs.rbegin(), settings_.open_tabs.rend());
        settings_.open_tabs.clear();
        restore_next_ = 0;
        restore_next_tab();
    } else {
        // A first start, or nothing saved to restore: the home page, never an empty window.
        NewWindow();
    }
}

void PelkoApplication::restore_next_tab() {
    if (closing_) return;
    if (restore_next_ >= restoring_.size()) {
        restoring_.clear();
        restore_next_ = 0;
        // None of the saved pages could be opened.
        if (window_->tabs().empty()) NewWindow();
        return;
    }
    const std::size_t before = window_->tabs().size();
    OpenPath(restoring_[restore_next_].address);
    restore_tab_ = window_->tabs().size() > before ? ActiveTab() : nullptr;
    Glib::signal_timeout().connect_once(
        [this] {
            if (closing_) return;
            apply_restored_state();
            restore_next_tab();
        },
        kRestorePauseMs);
}

void PelkoApplication::apply_restored_state() {
    if (restore_next_ >= restoring_.size()) return;
    const TabSession& session = restoring_[restore_next_++];
    const std::vector<BrowserTab*> open = window_->tabs();
    if (restore_tab_ != nullptr && std::find(open.begin(), open.end(), restore_tab_) != open.end()) {
        restore_tab_->set_carried_back_history(session.travel_log);
        // The lock holds from the tab's first page on, so the page it was opened on and any
        // redirect on the way still load in it.
        restore_tab_->SetNavigationLock(session.navigation_lock);
        restore_tab_->SetReloadInterval(session.reload_seconds);
    }
    restore_tab_ = nullptr;
}

bool PelkoApplication::OpenPath(const std::string& text) {
    return pelko::open_path(text, static_cast<OpenPathHost&>(*this));
}

void PelkoApplication::OpenInNewTab(const std::string& address) {
    BrowserTab* tab = NewBlankTab();
    if (tab == nullptr) return;
    tab->navigate(address);
    tab->view().widget().grab_focus();
}

BrowserTab* PelkoApplication::NewBlankTab() {
    if (!window_ || closing_) return nullptr;
    EndEditing();
    return add_new_tab(nullptr, std::nullopt);
}

BrowserTab* PelkoApplication::add_new_tab(PageView* related, std::optional<TabId> opener) {
    // A page's new window runs beside its opener; other tabs share a process with room.
    std::optional<TabId> beside = related != nullptr ? opener : processes_.process_to_share();
    BrowserTab* sharing = beside ? window_->find_tab(*beside) : nullptr;
    if (related == nullptr && sharing != nullptr) related = &sharing->view();
    // The window owns its tabs and deletes each when it takes it out.
    auto* tab = new BrowserTab(*engine_, static_cast<TabHost&>(*this), related);
    processes_.add(tab->id(), related != nullptr ? beside : std::nullopt);
    tab->view().set_zoom_level(settings_.font_size);
    attach_tab_input(*tab);
    tab->set_opener(opener);
    window_->add_tab(tab);
    commands_changed();
    return tab;
}

BrowserTab* PelkoApplication::ActiveTab() const { return window_ ? window_->active_tab() : nullptr; }

void PelkoApplication::NewWindow() {
    BrowserTab* active = ActiveTab();
    if (active == nullptr) {
        OpenInNewTab(home_page_);
        return;
    }
    // A copy of the active tab: opened after it, with its history.
    if (closing_) return;
    EndEditing();
    BrowserTab* tab = add_new_tab(nullptr, active->id());
    tab->set_travel_log_source(active->id());
    tab->navigate(active->view().location());
    tab->view().widget().grab_focus();
}

void PelkoApplication::EndEditing() {
    if (modes_) modes_->EndEditing();
}

layer::PageLayer* PelkoApplication::active_layer() {
    BrowserTab* tab = ActiveTab();
    return tab != nullptr ? &tab->layer() : nullptr;
}

void PelkoApplication::commit_packages() {
    if (store_ && worker_) share::CommitObjectPackage(*store_, *this, worker_->requests());
}

void PelkoApplication::mode_changed(layer::EditMode mode) {
    if (mode_action_) mode_action_->change_state(Glib::ustring(std::string(layer::mode_name(mode))));
    if (tools_) tools_->panels().mode_changed(mode);
    if (!window_) return;
    commands_changed();
    for (BrowserTab* tab : window_->tabs()) tab->tab_layer().set_tool_mode(mode != layer::EditMode::Browse);
}

void PelkoApplication::bind_panel(BrowserTab& tab, int panel, const layer::ObjectRef& object) {
    if (tools_ && &tab == ActiveTab()) tools_->panels().bind(panel, tab.layer(), object);
}

void PelkoApplication::unbind_panel() {
    if (tools_) tools_->panels().unbind();
}

std::uint32_t PelkoApplication::default_text_size() const {
    return static_cast<std::uint32_t>(std::clamp(settings_.font_size, 0, PageView::kZoomLevels - 1));
}

bool PelkoApplication::ImportMemoFile(const std::string& path) {
    if (!store_) return false;
    return pelko::import_memo_file(path, *store_, static_cast<MemoImportHost&>(*this));
}

void PelkoApplication::on_packages_received() {
    try {
        if (!store_ || !worker_) return;
        // Every tab showing a changed page hears of it from the store.
        share::apply_received_packages(worker_->mailbox(), *store_);
    } catch (const std::exception& error) {
        tarn::dlog() << "Received packages: " << error.what() << "\n";
    }
}

gboolean PelkoApplication::on_unix_signal(gpointer self) {
    try {
        static_cast<PelkoApplication*>(self)->close_main_window();
    } catch (...) {
        tarn::dlog() << "Closing on a signal failed\n";
    }
    return G_SOURCE_CONTINUE;
}

void PelkoApplication::show_message(const std::string& text, Gtk::MessageType type) {
    Gtk::MessageDialog dialog(text, false, type, Gtk::BUTTONS_OK, true);
    if (window_) dialog.set_transient_for(*window_);
    dialog.set_title("Pelko");
    run_dialog(dialog);
}

int PelkoApplication::run_dialog(Gtk::Dialog& dialog) {
    Gtk::Dialog* outer = modal_dialog_;
    modal_dialog_ = &dialog;
    const int response = dialog.run();
    modal_dialog_ = outer;
    if (close_pending_ && modal_dialog_ == nullptr) {
        close_pending_ = false;
        Glib::signal_idle().connect_once([this] { close_main_window(); });
    }
    return response;
}

}  // namespace pelko
