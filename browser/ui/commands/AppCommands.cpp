/*
 * Creates each named application action, wires it to the active tab, the main window, the web
 * engine or the settings, and keeps it in actions_ by name. Commands that other parts supply stay
 * disabled placeholders in hooks_ until set_hook gives them a handler. update recomputes every
 * action's enabled flag and state from the active tab, the window, the engine and the settings.
 * Handlers that change something call update afterwards, so menus and toolbar buttons follow right
 * away.
 */
#include "browser/ui/commands/AppCommands.h"

#include <algorithm>

#include "browser/app/AddressUri.h"
#include "browser/app/ProxyChoice.h"
#include "browser/app/TabRules.h"
#include "browser/ui/PelkoApplication.h"
#include "browser/ui/engine/PdfPreview.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"

// Empty: the help page shipped in the program folder.
#ifndef PELKO_HELP_ADDRESS
#define PELKO_HELP_ADDRESS ""
#endif

namespace pelko {

namespace {

// Commands that other parts of the program answer; disabled until they do.
constexpr const char* kHooks[] = {
    "save-page-image",    "save-memo-file",       "mail-with-memo",
    "page-backup",         "print-with-memo",    "print-preview-with-memo", "print-selection",
    "copy-link-addresses", "send-instant-message", "clear-private-data",  "settings",
};

// The help page inside the program folder.
constexpr char kHelpPage[] = "/help/index.html";

// The about box's licence text: ours, then the libraries the program runs on.
constexpr char kLicence[] =
    "Pelko\n"
    "Copyright (C) the Pelko authors. All rights reserved.\n"
    "\n"
    "Pelko uses these libraries, each under its own licence:\n"
    "  GTK, GLib, gtkmm, glibmm, cairomm, pangomm: GNU LGPL 2.1 or later\n"
    "  WebKitGTK: GNU LGPL 2.1 and BSD 2-clause\n"
    "  cairo: GNU LGPL 2.1 or Mozilla Public License 1.1\n"
    "  pango: GNU LGPL 2.1 or later\n"
    "  libsecret: GNU LGPL 2.1 or later\n"
    "  libpng: PNG Reference Library License version 2\n"
    "  libjpeg: the Independent JPEG Group's licence\n"
    "  zlib: the zlib licence\n"
    "  pugixml: MIT licence\n"
    "  libcurl: the curl licence (MIT-like)\n"
    "  libsodium: ISC licence\n"
    "  fontconfig: MIT-like licence\n";

// Accelerators of the commands (GTK's notation). The edit commands have none: their keys
// belong to whatever has the focus (the memo layer, a text field, the page), so a Delete
// typed in the address box never deletes a memo.
const std::map<std::string, std::vector<Glib::ustring>> kAccels = {
    {"app.new-window", {"<Control>n"}},
    {"app.open", {"<Control>o"}},
    {"app.close-tab", {"<Control>w"}},
    {"app.save-as", {"<Control>s"}},
    {"app.print", {"<Control>p"}},
    {"app.find", {"<Control>f"}},
    {"app.back", {"<Alt>Left"}},
    {"app.forward", {"<Alt>Right"}},
    {"app.home", {"<Alt>Home"}},
    {"app.refresh", {"F5", "<Shift>F5"}},
    {"app.next-tab", {"<Control>Page_Down"}},
    {"app.previous-tab", {"<Control>Page_Up"}},
};

// True only while a GDK event is being handled and Shift was held during it; outside any event the
// state cannot be read and the answer is false.
bool shift_held() {
    GdkModifierType state{};
    return gtk_get_current_event_state(&state) && (state & GDK_SHIFT_MASK) != 0;
}

// Produces the proxy radio action's state string. Mode 0 gives "system", mode 1 gives "direct",
// and any other mode gives the list index as decimal text. choose_proxy reads these same strings
// back.
std::string proxy_state_of(const AppSettings& settings) {
    if (settings.proxy_mode == 0) return "system";
    if (settings.proxy_mode == 1) return "direct";
    return std::to_string(settings.proxy_index);
}

}  // namespace

AppCommands::AppCommands(PelkoApplication& app) : app_(app) {
    add("new-window", nullptr);
    // Actions added with a null handler get their own activation handler connected right after
    // add().
    actions_["new-window"]->signal_activate().connect([this](const Glib::VariantBase&) { app_.NewWindow(); });
    add("open-memo", &AppCommands::open_memo);
    add("quit", nullptr);
    actions_["quit"]->signal_activate().connect([this](const Glib::VariantBase&) { app_.close_main_window(); });
    add("about", &AppCommands::about);
    add("online-help", &AppCommands::online_help);

    add("close-tab", &AppCommands::close_tab);
    // One action per closing range, each forwarding to CloseTabs with the range it captured.
    auto close_range = [this](const char* name, PelkoApplication::CloseRange range) {
        add(name, nullptr);
        actions_[name]->signal_activate().connect([this, range](const Glib::VariantBase&) { app_.CloseTabs(range); });
    };
    close_range("close-all", PelkoApplication::CloseRange::All);
    close_range("close-right", PelkoApplication::CloseRange::Right);
    close_range("close-left", PelkoApplication::CloseRange::Left);
    close_range("close-others", PelkoApplication::CloseRange::Others);
    // The parameter is a 64-bit unsigned tab id. An id with no matching tab, or no window at all,
    // does nothing.
    actions_["select-tab"] = app_.add_action_with_parameter(
        "select-tab", Glib::VariantType("t"), [this](const Glib::VariantBase& value) {
            const auto id = Glib::VariantBase::cast_dynamic<Glib::Variant<guint64>>(value).get();
            if (BrowserTab* tab = app_.window_ ? app_.window_->find_tab(id) : nullptr) {
                app_.window_->activate_tab(tab);
            }
        });
    // The keyboard's way along the strip, round at either end.
    for (int step : {1, -1}) {
        const char* name = step > 0 ? "next-tab" : "previous-tab";
        add(name, nullptr);
        actions_[name]->signal_activate().connect([this, step](const Glib::VariantBase&) {
            BrowserTab* tab = app_.ActiveTab();
            if (tab == nullptr || !app_.window_) return;
            // step_from gives the neighbouring tab's id or nothing; with no result, or no tab
            // found for it, the active tab stays unchanged.
            const auto next = app_.window_->tab_list().step_from(tab->id(), step);
            if (BrowserTab* found = next ? app_.window_->find_tab(*next) : nullptr) app_.window_->activate_tab(found);
        });
    }

    // Every command built with this helper does nothing without an active tab, and ends any
    // editing before it acts on the page.
    auto tab_action = [this](const char* name, std::function<void(BrowserTab&)> run) {
        add(name, nullptr);
        actions_[name]->signal_activate().connect([this, run](const Glib::VariantBase&) {
            if (BrowserTab* tab = app_.ActiveTab()) {
                app_.EndEditing();
                run(*tab);
            }
        });
    };
    tab_action("back", [](BrowserTab& tab) { tab.go_back(); });
    tab_action("forward", [](BrowserTab& tab) { tab.view().go_forward(); });
    tab_action("up-one-level", [](BrowserTab& tab) { tab.UpOneLevel(); });
    tab_action("stop", [](BrowserTab& tab) { tab.view().stop(); });
    for (bool back : {true, false}) {
        const char* name = back ? "go-back-to" : "go-forward-to";
        actions_[name] = app_.add_action_with_parameter(
            name, Glib::VariantType("i"), [this, back](const Glib::VariantBase& value) {
                // The parameter is a 32-bit index into the back or forward history; a negative
                // index is ignored.
                const gint32 index = Glib::VariantBase::cast_dynamic<Glib::Variant<gint32>>(value).get();
                BrowserTab* tab = app_.ActiveTab();
                if (tab == nullptr || index < 0) return;
                app_.EndEditing();
                tab->travel_to(back, static_cast<std::size_t>(index));
            });
    }
    add("refresh", &AppCommands::refresh);
    add("home", &AppCommands::home);
    add("view-source", &AppCommands::view_source);
    add("find", &AppCommands::find);
    add("save-as", &AppCommands::save_as);
    add("print", nullptr);
    actions_["print"]->signal_activate().connect([this](const Glib::VariantBase&) { print(false); });
    add("print-preview", nullptr);
    actions_["print-preview"]->signal_activate().connect([this](const Glib::VariantBase&) { print(true); });
    add("page-setup", &AppCommands::page_setup);
    actions_["text-size"] =
        app_.add_action_radio_integer("text-size", sigc::mem_fun(*this, &AppCommands::text_size), 2);
    actions_["reload-interval"] =
        app_.add_action_radio_integer("reload-interval", sigc::mem_fun(*this, &AppCommands::reload_interval), 0);
    actions_["navigation-lock"] =
        app_.add_action_bool("navigation-lock", sigc::mem_fun(*this, &AppCommands::navigation_lock), false);

    const char* bars[] = {"show-tool-bar", "show-address-bar", "show-link-bar", "show-draw-bar", "show-status-bar"};
    // The index is cast to MainWindow::Bar in toggle_bar and update, so this array must follow
    // that enum's order.
    for (int bar = 0; bar < 5; ++bar)
        actions_[bars[bar]] = app_.add_action_bool(bars[bar], [this, bar] { toggle_bar(bar); }, true);
    actions_["float-draw-bar"] = app_.add_action_bool("float-draw-bar", [this] {
        if (!app_.window_) return;
        app_.window_->set_draw_bar_floating(!app_.window_->draw_bar_floating());
        update();
    }, false);
    // The dock signal is connected only if a window exists when the commands are built.
    if (app_.window_) draw_bar_docked_ = app_.window_->signal_draw_bar_docked().connect([this] { update(); });
    const char* panels[] = {"favorites-panel", "history-panel", "memo-panel"};
    for (int panel = 0; panel < 3; ++panel)
        actions_[panels[panel]] = app_.add_action_bool(panels[panel], [this, panel] { toggle_panel(panel); }, false);
    actions_["proxy"] =
        app_.add_action_radio_string("proxy", sigc::mem_fun(*this, &AppCommands::choose_proxy), "system");
    actions_["work-offline"] =
        app_.add_action_bool("work-offline", sigc::mem_fun(*this, &AppCommands::work_offline), false);
    // Offline becomes available a moment after start (see WebEngine).
    offline_changed_ = app_.engine_->signal_offline_changed().connect([this] { update(); });

    const char* edits[] = {"undo", "cut", "copy", "paste", "delete", "clear-memos"};
    // The index is cast to EditCommand, so this list must follow that enum's order.
    for (int command = 0; command < 6; ++command) {
        add(edits[command], nullptr);
        actions_[edits[command]]->signal_activate().connect(
            [this, command](const Glib::VariantBase&) { edit(command); });
    }
    add("select-all", &AppCommands::select_all);
    for (const char* hook : kHooks) add_hook(hook);
    // Accelerators are set last, after every action they name exists.
    for (const auto& [action, accels] : kAccels) app_.set_accels_for_action(action, accels);
    // The first update brings enabled flags and states in line with the start-up window before any
    // menu is shown.
    update();
}

AppCommands::~AppCommands() {
    // These connections call into this object; disconnecting them stops either signal from
    // reaching it after destruction.
    offline_changed_.disconnect();
    draw_bar_docked_.disconnect();
}

// Handler is a member-function pointer called on this object. A null handler leaves the action
// with no handler for the caller to connect. A second add with the same name replaces the stored
// entry.
void AppCommands::add(const char* name, Handler handler) {
    auto action = Gio::SimpleAction::create(name);
    if (handler != nullptr) action->signal_activate().connect([this, handler](const Glib::VariantBase&) {
        (this->*handler)();
    });
    app_.add_action(action);
    actions_[name] = action;
}

// Placeholder actions start disabled with an empty handler. Activation looks the handler up at
// call time, so a handler set later takes effect without creating the action again.
void AppCommands::add_hook(const char* name) {
    auto action = Gio::SimpleAction::create(name);
    action->signal_activate().connect([this, key = std::string(name)](const Glib::VariantBase&) {
        auto found = hooks_.find(key);
        if (found != hooks_.end() && found->second) found->second();
    });
    action->set_enabled(false);
    app_.add_action(action);
    actions_[name] = action;
    hooks_[name] = nullptr;
}

// Only names created by add_hook are accepted; any other name returns false and changes nothing.
// An empty handler disables the command again through update.
bool AppCommands::set_hook(const std::string& name, std::function<void()> handler) {
    auto found = hooks_.find(name);
    if (found == hooks_.end()) return false;
    found->second = std::move(handler);
    update();
    return true;
}

void AppCommands::enable(const char* name, bool enabled) {
    auto found = actions_.find(name);
    // Unknown names are ignored, and set_enabled runs only when the flag really changes.
    if (found != actions_.end() && found->second->get_enabled() != enabled) found->second->set_enabled(enabled);
}

void AppCommands::set_state(const char* name, const Glib::VariantBase& state) {
    auto found = actions_.find(name);
    if (found == actions_.end()) return;
    const Glib::VariantBase current = found->second->get_state_variant();
    // The state is written when the action has none yet or it differs, so repeated updates with
    // the same value write nothing.
    if (!current.gobj() || !current.equal(state)) found->second->set_state(state);
}

void AppCommands::update() {
    BrowserTab* tab = app_.ActiveTab();
    const bool has_tab = tab != nullptr;
    for (const char* name : {"next-tab", "previous-tab", "close-tab", "close-all", "close-right", "close-left", "close-others", "up-one-level",
                             "refresh", "view-source", "find", "save-as", "print", "print-preview",
                             "text-size", "reload-interval", "navigation-lock"})
        enable(name, has_tab);
    // Stop follows the active tab's loading, as Back and Forward follow its history.
    enable("stop", has_tab && tab->view().busy());
    enable("back", has_tab && tab->can_go_back());
    enable("forward", has_tab && tab->view().can_go_forward());
    enable("go-back-to", has_tab);
    enable("go-forward-to", has_tab);
    for (auto& [name, handler] : hooks_) {
        // A hook is ready only when a handler has been set.
        bool ready = static_cast<bool>(handler);
        // Printing the selection has nothing to print without a selected area.
        if (name == "print-selection") ready = ready && has_tab && tab->layer().has_selected_area();
        enable(name.c_str(), ready);
    }
    const char* edits[] = {"undo", "cut", "copy", "paste", "delete", "clear-memos"};
    // The edit commands' availability comes from the edit-command router, whichever target it
    // serves.
    for (int command = 0; command < 6; ++command)
        enable(edits[command], app_.edit_commands().enabled(static_cast<EditCommand>(command)));
    // Select all is the page's in browse mode; the memos have none.
    const bool browsing = app_.current_tool() == nullptr;
    // A focused text field can always select all. Otherwise select-all needs a tab and browse
    // mode.
    enable("select-all", focused_field() != nullptr || (has_tab && browsing));
    if (app_.menus_)
        app_.menus_->set_edit_target(browsing ? MenuBarModel::EditTarget::Page : MenuBarModel::EditTarget::Memos);
    enable("work-offline", app_.engine_->offline_available());
    set_state("work-offline", Glib::Variant<bool>::create(app_.engine_->offline()));

    // With no tab, the text-size radio shows the size that new tabs will get.
    set_state("text-size", Glib::Variant<gint32>::create(has_tab ? tab->TextSize() : app_.settings_.font_size));
    set_state("reload-interval", Glib::Variant<gint32>::create(has_tab ? tab->reload_interval() : 0));
    set_state("navigation-lock", Glib::Variant<bool>::create(has_tab && tab->navigation_lock()));
    set_state("proxy", Glib::Variant<Glib::ustring>::create(proxy_state_of(app_.settings_)));
    if (MainWindow* window = app_.window_.get()) {
        window->status_bar().set_offline(app_.engine_->offline());
        const char* bars[] = {"show-tool-bar", "show-address-bar", "show-link-bar", "show-draw-bar",
                              "show-status-bar"};
        for (int bar = 0; bar < 5; ++bar)
            set_state(bars[bar], Glib::Variant<bool>::create(window->bar_visible(static_cast<MainWindow::Bar>(bar))));
        set_state("float-draw-bar", Glib::Variant<bool>::create(window->draw_bar_floating()));
        const std::optional<ExplorerBar::Panel> panel = window->explorer_panel();
        set_state("favorites-panel", Glib::Variant<bool>::create(panel == ExplorerBar::Panel::Favorites));
        set_state("history-panel", Glib::Variant<bool>::create(panel == ExplorerBar::Panel::History));
        set_state("memo-panel", Glib::Variant<bool>::create(panel == ExplorerBar::Panel::Memo));
    }
}

void AppCommands::open_memo() {
    Gtk::FileChooserDialog dialog("メモを開く", Gtk::FILE_CHOOSER_ACTION_OPEN);
    if (app_.window_) dialog.set_transient_for(*app_.window_);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("開く", Gtk::RESPONSE_OK);
    auto memo = Gtk::FileFilter::create();
    memo->set_name("Pelkoメモファイル(*.pmo)");
    memo->add_pattern("*.pmo");
    dialog.add_filter(memo);
    // Anything but Open, including closing the dialog, leaves without importing.
    if (app_.run_dialog(dialog) != Gtk::RESPONSE_OK) return;
    app_.ImportMemoFile(dialog.get_filename());
}

void AppCommands::about() {
    Gtk::AboutDialog dialog;
    if (app_.window_) dialog.set_transient_for(*app_.window_);
    dialog.set_program_name("Pelko");
    dialog.set_version("1.0");
    // The comment line carries the engine's version text.
    dialog.set_comments("Webページにメモを書き込んで共有できるタブブラウザ\nWebKitGTK " + WebEngine::version_text());
    dialog.set_logo_icon_name("web-browser");
    dialog.set_license(kLicence);
    dialog.set_wrap_license(true);
    app_.run_dialog(dialog);
}

void AppCommands::online_help() {
    const std::string address = PELKO_HELP_ADDRESS;
    // A file URI is plain ASCII, so it is the same in Shift_JIS.
    app_.OpenInNewTab(!address.empty() ? address : Glib::filename_to_uri(app_.folders_.program + kHelpPage).raw());
}

void AppCommands::toggle_bar(int bar) {
    if (!app_.window_) return;
    const auto which = static_cast<MainWindow::Bar>(bar);
    // Flips the bar and then updates, so the check item shows the bar's new visibility.
    app_.window_->set_bar_visible(which, !app_.window_->bar_visible(which));
    update();
}

void AppCommands::toggle_panel(int index) {
    if (!app_.window_) return;
    const auto panel = static_cast<ExplorerBar::Panel>(index);
    // The visible panel's command hides the bar; another shows its panel alone.
    if (app_.window_->explorer_panel() == panel)
        app_.window_->show_explorer(std::nullopt);
    else
        app_.window_->show_explorer(panel);
    update();
}

void AppCommands::choose_proxy(const Glib::ustring& choice) {
    AppSettings& settings = app_.settings_;
    // The old mode is kept so the restart notice appears only when switching to system from
    // another mode.
    const std::int32_t before = settings.proxy_mode;
    if (choice == "system") {
        settings.proxy_mode = 0;
    } else if (choice == "direct") {
        settings.proxy_mode = 1;
    } else {
        try {
            // std::stoi reads a leading number, so "3x" selects index 3. A choice that is not a
            // number, or an index outside the proxy list, returns with the settings unchanged and
            // nothing applied.
            const int index = std::stoi(choice.raw());
            if (index < 0 || static_cast<std::size_t>(index) >= settings.proxy_list.size()) return;
            settings.proxy_mode = 2;
            settings.proxy_index = index;
        } catch (const std::exception&) {
            return;
        }
    }
    // The engine gets the new choice right away, then update moves the radio state to match.
    app_.engine_->apply_proxy(ProxyChoice::from_settings(settings));
    update();
    if (settings.proxy_mode == 0 && before != 0)
        app_.show_message("この設定を有効にするにはPelkoを再起動してください。", Gtk::MESSAGE_INFO);
}

void AppCommands::work_offline() {
    // Going online reloads nothing: refused pages load again when the user asks.
    app_.engine_->set_offline(!app_.engine_->offline());
    update();
}

void AppCommands::close_tab() {
    if (BrowserTab* tab = app_.ActiveTab()) app_.CloseTab(*tab);
}

void AppCommands::refresh() {
    BrowserTab* tab = app_.ActiveTab();
    if (tab == nullptr) return;
    app_.EndEditing();
    // With Shift held, the tab refreshes completely; only the plain refresh is logged.
    const bool completely = shift_held();
    if (!completely) tarn::dlog() << "Refresh\n";
    tab->refresh(completely);
}

void AppCommands::home() {
    // Editing ends before navigating. Without a tab, the home page opens in a new tab.
    app_.EndEditing();
    if (BrowserTab* tab = app_.ActiveTab())
        tab->navigate(app_.home_page());
    else
        app_.OpenInNewTab(app_.home_page());
}

void AppCommands::view_source() {
    BrowserTab* tab = app_.ActiveTab();
    if (tab == nullptr) return;
    WebKitWebResource* resource = webkit_web_view_get_main_resource(tab->view().native());
    // A view with no main resource has no source to show.
    if (resource == nullptr) return;
    const std::string uri = tab->view().location_utf8();
    // The source opens in a tab of its own as plain text, once the engine hands it over.
    auto* target = new std::pair<PelkoApplication*, std::string>(&app_, uri);
    webkit_web_resource_get_data(
        resource, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::pair<PelkoApplication*, std::string>> call(
                static_cast<std::pair<PelkoApplication*, std::string>*>(data));
            gsize length = 0;
            guchar* bytes =
                webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(source), result, &length, nullptr);
            if (bytes == nullptr) return;
            // The bytes are copied into a string and the engine's buffer is freed before showing,
            // so the buffer is released whatever show_source does.
            std::string text(reinterpret_cast<const char*>(bytes), length);
            g_free(bytes);
            // Any exception is caught here so it never unwinds out through the C callback.
            try {
                call->first->show_source(call->second, text);
            } catch (...) {
                tarn::dlog() << "View source failed\n";
            }
        },
        target);
}

void AppCommands::find() {
    if (BrowserTab* tab = app_.ActiveTab()) tab->find_bar().open();
}

void AppCommands::save_as() {
    BrowserTab* tab = app_.ActiveTab();
    if (tab == nullptr) return;
    Gtk::FileChooserDialog dialog("名前を付けて保存", Gtk::FILE_CHOOSER_ACTION_SAVE);
    if (app_.window_) dialog.set_transient_for(*app_.window_);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("保存", Gtk::RESPONSE_OK);
    dialog.set_do_overwrite_confirmation(true);
    std::string name = tab->view().title_utf8();
    // The view's title becomes the suggested name; an untitled page gives "page.mht", and "a/b"
    // gives "a_b.mht".
    if (name.empty()) name = "page";
    for (char& c : name)
        if (c == '/') c = '_';
    dialog.set_current_name(name + ".mht");
    if (app_.run_dialog(dialog) != Gtk::RESPONSE_OK) return;
    // The page is written as MHTML to the chosen path. A failure is only logged when the
    // asynchronous save finishes.
    GFile* file = g_file_new_for_path(dialog.get_filename().c_str());
    webkit_web_view_save_to_file(
        tab->view().native(), file, WEBKIT_SAVE_MODE_MHTML, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            if (!webkit_web_view_save_to_file_finish(WEBKIT_WEB_VIEW(source), result, &error)) {
                tarn::dlog() << "Save as failed\n";
                g_clear_error(&error);
            }
        },
        nullptr);
    g_object_unref(file);
}

void AppCommands::page_setup() {
    if (!app_.window_) return;
    // Print settings are created on first use. The returned page setup is kept and applied to
    // later prints and previews.
    if (!print_settings_) print_settings_ = Gtk::PrintSettings::create();
    page_setup_ = Gtk::run_page_setup_dialog(*app_.window_, page_setup_, print_settings_);
}

void AppCommands::print(bool preview) {
    BrowserTab* tab = app_.ActiveTab();
    if (tab == nullptr || !app_.window_) return;
    WebKitPrintOperation* operation = webkit_print_operation_new(tab->view().native());
    // A page setup from the page-setup dialog, if any, applies to both printing and preview.
    if (page_setup_) webkit_print_operation_set_page_setup(operation, page_setup_->gobj());
    if (preview) {
        // The preview is the page printed to a PDF file in the temp folder, opened by the
        // desktop's viewer.
        const std::string path = app_.folders_.temp + "/preview.pdf";
        print_to_pdf_file(operation, path);
        // The heap string carries the path to the finished handler, which frees it and opens the
        // PDF.
        g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) {
                             std::unique_ptr<std::string> file(static_cast<std::string*>(data));
                             show_pdf(*file);
                         }),
                         new std::string(path));
        webkit_print_operation_print(operation);
    } else {
        if (print_settings_) webkit_print_operation_set_print_settings(operation, print_settings_->gobj());
        // Settings are kept only when the user actually printed, so a cancelled dialog leaves the
        // earlier choices in place.
        if (webkit_print_operation_run_dialog(operation, GTK_WINDOW(app_.window_->gobj())) == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT)
            print_settings_ = Glib::wrap(webkit_print_operation_get_print_settings(operation), true);
    }
    g_object_unref(operation);
}

void AppCommands::text_size(int level) {
    BrowserTab* tab = app_.ActiveTab();
    if (tab == nullptr) return;
    // The level becomes the size of new tabs only when this tab took it.
    if (tab->SetTextSize(level, true)) app_.settings_.font_size = std::clamp(level, 0, PageView::kZoomLevels - 1);
    update();
}

void AppCommands::reload_interval(int seconds) {
    // The interval goes to the active tab only. update then shows that tab's value, or 0 with no
    // tab.
    if (BrowserTab* tab = app_.ActiveTab()) tab->SetReloadInterval(seconds);
    update();
}

void AppCommands::navigation_lock() {
    // Toggles the lock for the active tab only; update then moves the check item.
    if (BrowserTab* tab = app_.ActiveTab()) tab->SetNavigationLock(!tab->navigation_lock());
    update();
}

void AppCommands::edit(int command) {
    // The command index is cast to EditCommand. update afterwards reflects what is now possible,
    // for example paste after cut.
    app_.edit_commands().run(static_cast<EditCommand>(command));
    update();
}

Gtk::Editable* AppCommands::focused_field() const {
    // A focused widget that is not editable, or no window at all, gives null.
    return app_.window_ ? dynamic_cast<Gtk::Editable*>(app_.window_->get_focus()) : nullptr;
}

void AppCommands::select_all() {
    if (Gtk::Editable* field = focused_field()) {
        // End position -1 selects to the end of the text.
        field->select_region(0, -1);
        return;
    }
    BrowserTab* tab = app_.ActiveTab();
    // With a drawing tool active, select-all does nothing to the page, since the memos have none.
    if (tab == nullptr || app_.current_tool() != nullptr) return;
    webkit_web_view_execute_editing_command(tab->view().native(), WEBKIT_EDITING_COMMAND_SELECT_ALL);
    update();
}

}  // namespace pelko
