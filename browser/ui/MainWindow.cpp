/*
 * The browser's main window: the bands on top, then the explorer panel and tab area side by side
 * with the draw bar beside them, and the status bar at the foot. Tabs are kept twice: by_id_ maps
 * ids to tab pointers, and list_ holds strip order, activation order and the active id. After
 * every add, remove or switch, the strip, the tab menu and the caption are rebuilt from those.
 * Removed tabs are deleted here. The window also carries its geometry and bar flags to and from
 * AppSettings, lets the draw bar float in a window of its own, and turns dropped files or
 * addresses into a signal.
 */
#include "browser/ui/MainWindow.h"

#include <algorithm>

#include "browser/app/MenuText.h"

namespace pelko {

namespace {

constexpr const char kCaption[] = "Pelko";
// Drops of a tab dragged from this window, and repeated drops, come this close together.
constexpr gint64 kDropPauseUs = 500'000;
constexpr int kMinExplorerWidth = 80;
// Largest width or height apply_settings accepts from the settings file; the smallest are 200 by
// 150.
constexpr int kMaxWindowSide = 16384;

// The pop-up menu of the bands, with one toggle action for each bar.
Glib::RefPtr<Gio::Menu> bar_menu() {
    auto menu = Gio::Menu::create();
    menu->append(mnemonic_label("ツールバー(&T)"), "app.show-tool-bar");
    menu->append(mnemonic_label("アドレスバー(&A)"), "app.show-address-bar");
    menu->append(mnemonic_label("リンクバー(&L)"), "app.show-link-bar");
    return menu;
}

// The tab's title, or its address while the title is empty. Both strip and menu entries use it.
std::string caption_of(const BrowserTab& tab) {
    std::string title = tab.view().title_utf8();
    if (title.empty()) title = tab.view().location_utf8();
    return title;
}

}  // namespace

MainWindow::MainWindow(std::function<void()> close_requested, const Glib::RefPtr<Gio::MenuModel>& menu_bar,
                       MenuBarModel& menus)
    : close_requested_(std::move(close_requested)),
      menus_(menus),
      layout_(Gtk::ORIENTATION_VERTICAL),
      menu_bar_(menu_bar),
      address_slot_(Gtk::ORIENTATION_HORIZONTAL),
      link_slot_(Gtk::ORIENTATION_HORIZONTAL),
      bands_(menu_bar_, navi_, address_slot_, link_slot_, busy_, bar_menu()),
      middle_(Gtk::ORIENTATION_HORIZONTAL),
      paned_(Gtk::ORIENTATION_HORIZONTAL),
      tab_area_(Gtk::ORIENTATION_VERTICAL),
      tab_menu_(menus.tab_menu()) {
    set_title(kCaption);
    set_icon_name("web-browser");
    // The tab menu pops up over the strip when the strip's menu signal fires.
    tab_menu_.attach_to_widget(strip_);

    tab_area_.pack_start(strip_, Gtk::PACK_SHRINK);
    tab_area_.pack_start(stack_, Gtk::PACK_EXPAND_WIDGET);
    paned_.pack1(explorer_, false, false);
    paned_.pack2(tab_area_, true, false);
    middle_.pack_start(paned_, Gtk::PACK_EXPAND_WIDGET);
    middle_.pack_start(draw_bar_, Gtk::PACK_SHRINK);
    layout_.pack_start(bands_, Gtk::PACK_SHRINK);
    layout_.pack_start(middle_, Gtk::PACK_EXPAND_WIDGET);
    layout_.pack_start(status_, Gtk::PACK_SHRINK);
    add(layout_);
    layout_.show_all();
    // Hidden after show_all, so the explorer starts closed until settings or a command open it.
    explorer_.hide();
    busy_.set_tooltip_text("読み込み中");
    // A floating draw bar goes and comes with this window.
    signal_hide().connect([this] {
        if (draw_bar_window_) draw_bar_window_->hide();
    });
    signal_show().connect([this] {
        if (draw_bar_window_ && draw_bar_.get_visible()) draw_bar_window_->show();
    });

    strip_.signal_select().connect([this](int index) {
        // Strip indexes are turned into ids through list_, so an index that no longer names a tab
        // does nothing.
        if (std::optional<TabId> id = list_.at(index)) activate_tab(find_tab(*id));
    });
    strip_.signal_close().connect([this](int index) {
        if (std::optional<TabId> id = list_.at(index))
            if (BrowserTab* tab = find_tab(*id)) close_tab_.emit(*tab);
    });
    strip_.signal_menu().connect(
        [this](int, GdkEventButton* event) { tab_menu_.popup_at_pointer(reinterpret_cast<GdkEvent*>(event)); });
    explorer_.signal_close().connect([this] { show_explorer(std::nullopt); });

    // Files dropped on the strip or on the tabs' area open in new tabs.
    for (Gtk::Widget* target : {static_cast<Gtk::Widget*>(&strip_), static_cast<Gtk::Widget*>(&stack_)}) {
        target->drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL,
                              Gdk::ACTION_COPY | Gdk::ACTION_MOVE);
        target->signal_drag_data_received().connect(sigc::mem_fun(*this, &MainWindow::on_drop));
    }
}

MainWindow::~MainWindow() {
    // A pending idle dock is cancelled first, since it would call back into a window being
    // destroyed.
    dock_later_.disconnect();
    set_draw_bar_floating(false);
    // tabs() returns a copy, so removing while iterating is sound. Each remaining tab is deleted.
    for (BrowserTab* tab : tabs()) remove_tab(tab);
}

// The tab must be heap-allocated: remove_tab deletes it. Adding also makes it the active tab.
void MainWindow::add_tab(BrowserTab* tab) {
    by_id_[tab->id()] = tab;
    list_.add(tab->id(), tab->opener());
    tab->show();
    stack_.add(*tab);
    activate_tab(tab);
}

void MainWindow::remove_tab(BrowserTab* tab) {
    // Asked before the tab is forgotten: afterwards no tab is the active one.
    const bool was_active = tab != nullptr && active_tab() == tab;
    // An unknown or already removed tab is left alone.
    if (tab == nullptr || by_id_.erase(tab->id()) == 0) return;
    const TabId id = tab->id();
    list_.remove(id);
    // Other tabs drop this id as their opener or history source.
    for (auto& [other_id, other] : by_id_) other->forget_tab(id);
    stack_.remove(*tab);
    delete tab;
    if (was_active) {
        // The stack has shown another tab already: that one still comes to the front in full.
        if (std::optional<TabId> next = list_.active())
            bring_to_front(find_tab(*next), true);
        else
            tab_switched_.emit();
    }
    refresh_strip();
    refresh_tab_menu();
    update_caption();
}

void MainWindow::activate_tab(BrowserTab* tab) { bring_to_front(tab, false); }

void MainWindow::bring_to_front(BrowserTab* tab, bool switched) {
    if (tab == nullptr || !list_.contains(tab->id())) return;
    // Decided before activate changes list_: a switch is a new active id, a stack showing another
    // child, or the caller's flag.
    switched = switched || list_.active() != tab->id() || stack_.get_visible_child() != tab;
    list_.activate(tab->id());
    stack_.set_visible_child(*tab);
    refresh_strip();
    refresh_tab_menu();
    update_caption();
    update_travel();
    if (switched) tab_switched_.emit();
}

Gtk::MenuItem* MainWindow::menu_bar_item(const std::string& text) {
    const std::string label = mnemonic_label(text);
    // Items are matched by their mnemonic label, so `text` is written as the menu shows it, with
    // its "&" marker.
    for (Gtk::Widget* child : menu_bar_.get_children())
        if (auto* item = dynamic_cast<Gtk::MenuItem*>(child); item != nullptr && item->get_label() == label)
            return item;
    return nullptr;
}

BrowserTab* MainWindow::active_tab() const {
    std::optional<TabId> id = list_.active();
    return id ? find_tab(*id) : nullptr;
}

BrowserTab* MainWindow::find_tab(TabId id) const {
    auto found = by_id_.find(id);
    return found == by_id_.end() ? nullptr : found->second;
}

std::vector<BrowserTab*> MainWindow::tabs() const {
    std::vector<BrowserTab*> list;
    // Strip order; find_tab gives null for an id missing from by_id_.
    for (TabId id : list_.strip_order()) list.push_back(find_tab(id));
    return list;
}

std::vector<BrowserTab*> MainWindow::tabs_by_activation() const {
    std::vector<BrowserTab*> list;
    for (TabId id : list_.activation_order()) list.push_back(find_tab(id));
    return list;
}

void MainWindow::update_tab(BrowserTab& tab) {
    // Signals from a tab not yet added, or already removed, refresh nothing.
    if (!list_.contains(tab.id())) return;
    refresh_strip();
    refresh_tab_menu();
    if (&tab == active_tab()) {
        update_caption();
        update_travel();
    }
}

void MainWindow::update_travel() {
    BrowserTab* tab = active_tab();
    if (tab == nullptr) {
        navi_.set_travel({}, {});
        return;
    }
    navi_.set_travel(tab->travel_titles(true), tab->travel_titles(false));
}

void MainWindow::refresh_strip() {
    std::vector<TabStripWidget::Entry> entries;
    for (BrowserTab* tab : tabs()) {
        TabStripWidget::Entry entry;
        entry.title = caption_of(*tab);
        entry.locked = tab->navigation_lock();
        if (cairo_surface_t* icon = tab->view().favicon())
            entry.icon = Cairo::RefPtr<Cairo::Surface>(new Cairo::Surface(icon, true));
        entries.push_back(std::move(entry));
    }
    const BrowserTab* active = active_tab();
    // -1 tells the strip that no tab is active.
    strip_.set_tabs(std::move(entries), active != nullptr ? list_.index_of(active->id()) : -1);
}

void MainWindow::refresh_tab_menu() {
    std::vector<MenuBarModel::TabItem> items;
    // The menu lists tabs in activation order, unlike the strip.
    for (BrowserTab* tab : tabs_by_activation()) items.push_back({tab->id(), caption_of(*tab)});
    menus_.set_tabs(items);
}

void MainWindow::update_caption() {
    const BrowserTab* tab = active_tab();
    const std::string caption = tab != nullptr ? caption_of(*tab) : std::string();
    // For example, a page titled "News" gives "News - Pelko"; with no active tab or an empty
    // caption, the bare name is shown.
    set_title(caption.empty() ? std::string(kCaption) : caption + " - " + kCaption);
}

void MainWindow::set_busy(bool busy) {
    if (busy) {
        busy_.start();
    } else {
        busy_.stop();
    }
}

void MainWindow::set_bar_visible(Bar bar, bool visible) {
    switch (bar) {
        case Bar::Tool:
            bands_.set_band_visible(BandBox::kNaviBar, visible);
            break;
        case Bar::Address:
            bands_.set_band_visible(BandBox::kAddressBar, visible);
            break;
        case Bar::Link:
            bands_.set_band_visible(BandBox::kLinkBar, visible);
            break;
        case Bar::Draw:
            draw_bar_.set_visible(visible);
            // A floating bar's window follows the flag, but never shows while the main window is
            // hidden.
            if (draw_bar_window_) draw_bar_window_->set_visible(visible && get_visible());
            break;
        case Bar::Status:
            status_.set_visible(visible);
            break;
    }
}

bool MainWindow::bar_visible(Bar bar) const {
    switch (bar) {
        case Bar::Tool:
            return bands_.band_visible(BandBox::kNaviBar);
        case Bar::Address:
            return bands_.band_visible(BandBox::kAddressBar);
        case Bar::Link:
            return bands_.band_visible(BandBox::kLinkBar);
        case Bar::Draw:
            return draw_bar_.get_visible();
        case Bar::Status:
            break;
    }
    // The status bar's case breaks out of the switch to reach this return.
    return status_.get_visible();
}

void MainWindow::show_explorer(std::optional<ExplorerBar::Panel> panel) {
    if (!panel) {
        explorer_.hide();
        return;
    }
    explorer_.show_panel(*panel);
    explorer_.show();
}

std::optional<ExplorerBar::Panel> MainWindow::explorer_panel() const {
    if (!explorer_.get_visible()) return std::nullopt;
    return explorer_.current();
}

void MainWindow::apply_settings(const AppSettings& settings) {
    const ScreenRect& rect = settings.window_rect;
    // A broken rectangle still gives a usable window: right below left gives a negative width, and
    // that is clamped to 200.
    const int width = std::clamp(rect.right - rect.left, 200, kMaxWindowSide);
    const int height = std::clamp(rect.bottom - rect.top, 150, kMaxWindowSide);
    // The stored normal rectangle is rebuilt from the clamped size, so collect_settings writes
    // back a valid one.
    normal_rect_ = {rect.left, rect.top, rect.left + width, rect.top + height};
    set_default_size(width, height);
    move(rect.left, rect.top);
    if (settings.maximized) maximize();

    bands_.apply_layout(settings.band_layout);
    set_bar_visible(Bar::Tool, settings.tool_bar);
    set_bar_visible(Bar::Address, settings.address_bar);
    set_bar_visible(Bar::Link, settings.link_bar);
    set_bar_visible(Bar::Draw, settings.draw_bar);
    set_bar_visible(Bar::Status, settings.status_bar);
    const int explorer_width =
        std::clamp(settings.explorer_rect.right - settings.explorer_rect.left, kMinExplorerWidth, width / 2);
    explorer_.set_size_request(kMinExplorerWidth, -1);
    paned_.set_position(explorer_width);
    // At most one panel shows: the first whose flag is set.
    if (settings.favorites_bar)
        show_explorer(ExplorerBar::Panel::Favorites);
    else if (settings.history_bar)
        show_explorer(ExplorerBar::Panel::History);
    else if (settings.memo_bar)
        show_explorer(ExplorerBar::Panel::Memo);
    else
        show_explorer(std::nullopt);
}

void MainWindow::collect_settings(AppSettings& settings) const {
    settings.maximized = maximized_;
    settings.window_rect = normal_rect_;
    settings.tool_bar = bar_visible(Bar::Tool);
    settings.address_bar = bar_visible(Bar::Address);
    settings.link_bar = bar_visible(Bar::Link);
    settings.draw_bar = bar_visible(Bar::Draw);
    settings.status_bar = bar_visible(Bar::Status);
    const std::optional<ExplorerBar::Panel> panel = explorer_panel();
    settings.favorites_bar = panel == ExplorerBar::Panel::Favorites;
    settings.history_bar = panel == ExplorerBar::Panel::History;
    settings.memo_bar = panel == ExplorerBar::Panel::Memo;
    // The explorer rectangle is rewritten only while a panel shows. Otherwise the value already in
    // settings is kept.
    if (panel) {
        int x = 0, y = 0;
        // get_position is not const in gtkmm, hence the cast; it only reads.
        const_cast<MainWindow*>(this)->get_position(x, y);
        const int width = explorer_.get_allocated_width();
        settings.explorer_rect = {x, y, x + width, y + explorer_.get_allocated_height()};
    }
    settings.band_layout = bands_.layout();
}

void MainWindow::set_draw_bar_floating(bool floating) {
    if (floating == draw_bar_floating()) return;
    if (!floating) {
        // Docking takes the bar out of its window and packs it again at the end of middle_, where
        // the constructor placed it.
        draw_bar_window_->remove();
        draw_bar_window_.reset();
        middle_.pack_start(draw_bar_, Gtk::PACK_SHRINK);
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    get_position(x, y);
    get_size(width, height);
    draw_bar_window_ = std::make_unique<Gtk::Window>();
    Gtk::Window& window = *draw_bar_window_;
    window.set_title("描画バー");
    window.set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
    window.set_transient_for(*this);
    window.set_skip_taskbar_hint(true);
    // The floating window is two thirds of the main window's height and opens against its right
    // edge.
    window.set_default_size(-1, height * 2 / 3);
    window.move(x + width, y);
    window.signal_delete_event().connect([this](GdkEventAny*) {
        // Docked from an idle turn: the window is not destroyed inside its own handler.
        dock_later_.disconnect();
        // Returns false, so the idle handler runs once; listeners learn through draw_bar_docked_
        // that the bar came back.
        dock_later_ = Glib::signal_idle().connect([this] {
            set_draw_bar_floating(false);
            draw_bar_docked_.emit();
            return false;
        });
        // Returning true keeps GTK from destroying the window; the idle handler docks the bar and
        // destroys it.
        return true;
    });
    middle_.remove(draw_bar_);
    window.add(draw_bar_);
    window.set_visible(draw_bar_.get_visible() && get_visible());
}

bool MainWindow::on_delete_event(GdkEventAny*) {
    // The window is never closed here: returning true leaves closing to the caller's sequence.
    if (close_requested_) close_requested_();
    return true;  // the closing sequence hides the window itself
}

bool MainWindow::on_configure_event(GdkEventConfigure* event) {
    const bool result = Gtk::ApplicationWindow::on_configure_event(event);
    // The rectangle of the normal state is what the next start restores; a move to a
    // negative left edge is not kept.
    if (!maximized_ && !minimized_) {
        int x = 0, y = 0, width = 0, height = 0;
        get_position(x, y);
        get_size(width, height);
        if (x >= 0) normal_rect_ = {x, y, x + width, y + height};
    }
    return result;
}

bool MainWindow::on_window_state_event(GdkEventWindowState* event) {
    // Both flags are read from the new state on every change, so leaving a state clears its flag.
    maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    minimized_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return Gtk::ApplicationWindow::on_window_state_event(event);
}

void MainWindow::on_drop(const Glib::RefPtr<Gdk::DragContext>& context, int, int, const Gtk::SelectionData& data,
                         guint, guint time) {
    const gint64 now = g_get_monotonic_time();
    // A drop is refused when it comes within kDropPauseUs of the last drop or of a strip drag's
    // end, or when it comes from the strip itself. last_drop_us_ is updated even for refused
    // drops.
    const bool too_soon = now - last_drop_us_ < kDropPauseUs || now - strip_.last_drag_end_us() < kDropPauseUs ||
                          Gtk::Widget::drag_get_source_widget(context) == &strip_;
    last_drop_us_ = now;
    const std::vector<Glib::ustring> uris = data.get_uris();
    // The drag is finished as failed when it is refused or brought no URIs, and never with a
    // delete of the source.
    context->drag_finish(!uris.empty() && !too_soon, false, time);
    if (too_soon || uris.empty()) return;
    try {
        // Only the first URI is used. filename_from_uri throws for URIs that are not local files,
        // and those go out unchanged as addresses.
        file_dropped_.emit(Glib::filename_from_uri(uris.front()));
    } catch (const Glib::Error&) {
        file_dropped_.emit(uris.front());  // not a file: an address
    }
}

}  // namespace pelko
