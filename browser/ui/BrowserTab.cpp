/*
 * A tab widget that joins a web view, an annotation layer laid over it inside a horizontally
 * scrollable container, and a find bar. The view's signals are wired to handlers that apply the
 * tab's navigation lock, popup rules and script-error setting, and then report to the TabHost.
 * Back navigation walks the engine's own history first and then a list carried over from an
 * earlier run, kept oldest first. That list can also be filled once from another tab at this tab's
 * first committed navigation. The tab serves as the layer's LayerHost, mostly by forwarding to the
 * TabHost. The destructor closes editing and detaches the layer before the view goes.
 */
#include "browser/ui/BrowserTab.h"

#include <algorithm>

#include "browser/app/TabRules.h"
#include "foundation/util/ShiftJis.h"
#include "layer/render/ObjectPainter.h"
#include "layer/render/TextBoxRenderer.h"
#include "layer/render/TileRenderer.h"

namespace pelko {

namespace {

// Depth-first, parent before children: the top document, then each frame's subtree in list order.
template <typename Visit>
void for_each_document(const layer::FrameDocument& document, Visit&& visit) {
    visit(document);
    for (const layer::FrameDocument& frame : document.frames) for_each_document(frame, visit);
}

// The yes/no question SetTextSize asks before resizing text on a page whose memos lock its width.
constexpr const char kTextSizeQuestion[] =
    "表示されているサイトにはメモがあります。\r\n"
    "フォントサイズを変更するとメモの位置がずれる恐れがあります。変更しますか？";

}  // namespace

// Each constructed tab takes the next id, so no two tabs of one run share an id.
TabId BrowserTab::next_id_ = 1;

// view_ is built before find_bar_, which needs its native view. The script-error flag starts from
// the host's setting and is read again at each completed document.
BrowserTab::BrowserTab(WebEngine& engine, TabHost& host, PageView* related)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      id_(next_id_++),
      host_(host),
      view_(engine, related),
      find_bar_(view_.native()),
      suppress_script_errors_(host.block_script_errors()) {
    // Made in the body because the layer takes this tab as its LayerHost, a private base that can
    // only be converted to inside the class.
    tab_layer_ = std::make_unique<layer::TabLayer>(view_.native(), view_.widget(),
                                                   static_cast<layer::LayerHost&>(*this), host_.tile_renderer());
    // A selected drawing tool puts the new tab's layer straight into tool mode.
    tab_layer_->set_tool_mode(host_.current_tool() != nullptr);
    tab_layer_->layer().set_background_work(host_.anchor_work());
    // No scroll bars while the page is free; LayOutBrowser turns the horizontal one on when a
    // width is locked.
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_NEVER);
    scroller_.set_shadow_type(Gtk::SHADOW_NONE);
    scroller_.add(*tab_layer_);
    tab_layer_->show();
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    scroller_.show();
    pack_end(find_bar_, Gtk::PACK_SHRINK);
    // Keeps a window-wide show_all from revealing the find bar.
    find_bar_.set_no_show_all(true);

    view_.signal_before_navigate().connect(sigc::mem_fun(*this, &BrowserTab::on_before_navigate));
    view_.signal_new_window().connect(sigc::mem_fun(*this, &BrowserTab::on_new_window));
    // The host decides the answer; its return value goes back to the engine as the handler's
    // result.
    view_.signal_authenticate().connect(
        [this](WebKitAuthenticationRequest* request) { return host_.answer_authentication(*this, request); });
    view_.signal_navigate_complete().connect(sigc::mem_fun(*this, &BrowserTab::on_navigate_complete));
    view_.signal_document_complete().connect(sigc::mem_fun(*this, &BrowserTab::on_document_complete));
    view_.signal_title_change().connect([this] { host_.tab_changed(*this); });
    view_.signal_icon_change().connect([this] { host_.tab_changed(*this); });
    view_.signal_history_change().connect([this] { host_.tab_changed(*this); });
    view_.signal_busy_change().connect([this] {
        // The layer knows whether the page still loads (it is enabled only when it does not).
        host_.busy_changed(*this);
    });
    view_.signal_status_text_change().connect([this](const std::string& text) { host_.status_text(*this, text); });
    view_.signal_script_error().connect([this](const PageView::ScriptError& error) {
        if (!suppress_script_errors_) host_.show_script_error(*this, error);
    });
}

BrowserTab::~BrowserTab() {
    // However the tab goes, an open text box is confirmed while everything it reaches (the
    // layer, this tab as its host) still exists.
    end_editing();
    reload_timer_.disconnect();
    // The layer lets go of the view before the view goes.
    scroller_.remove();
    tab_layer_.reset();
}

void BrowserTab::end_editing() {
    if (tab_layer_ && tab_layer_->editor().is_open()) tab_layer_->editor().finish(true);
}

// committed_ turns the navigation lock on from the first commit, so a lock set on a tab that has
// not loaded yet does not divert its first page.
void BrowserTab::on_navigate_complete(const std::string& address) {
    committed_ = true;
    // The width the memos were drawn at, before the page paints at another.
    tab_layer_->layer().navigation_committed(address);
    host_.navigation_committed(*this, address);
    // A tab opened as a copy of another takes over that tab's history once.
    if (travel_source_) {
        if (BrowserTab* source = host_.find_tab(*travel_source_); source != nullptr && source != this)
            carried_back_ = source->back_history();
        travel_source_.reset();
    }
    host_.tab_changed(*this);
}

void BrowserTab::on_document_complete(const std::string& address) {
    suppress_script_errors_ = host_.block_script_errors();
    // Whether the view is still busy is passed on, since a document can finish while frames still
    // load.
    tab_layer_->layer().document_completed(view_.busy());
    host_.document_completed(*this, address);
}

std::vector<std::string> BrowserTab::document_addresses() const {
    std::vector<std::string> addresses;
    if (const layer::FrameDocument* top = tab_layer_->documents().top_document())
        for_each_document(*top, [&](const layer::FrameDocument& document) {
            if (!document.url.empty()) addresses.push_back(document.url);
        });
    return addresses;
}

void BrowserTab::LayOutBrowser(std::int32_t width) {
    // lock_width_for gives 0 when the width should not lock the page. For example, 1280 locks the
    // layer at 1280 pixels, and a tab 1000 wide then scrolls over it.
    locked_width_ = lock_width_for(width);
    // A locked page keeps its width; a narrower tab scrolls sideways over it.
    scroller_.set_policy(locked_width_ > 0 ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_NEVER, Gtk::POLICY_NEVER);
    // A size request of -1 leaves the layer at its natural size, so it follows the tab again.
    tab_layer_->set_size_request(locked_width_ > 0 ? locked_width_ : -1, -1);
    // A newly locked page starts scrolled to its left edge.
    if (locked_width_ > 0) scroller_.get_hadjustment()->set_value(0);
}

std::int32_t BrowserTab::visible_width() const { return scroller_.get_allocated_width(); }

bool BrowserTab::scrolls_sideways() const {
    auto* bar = const_cast<Gtk::ScrolledWindow&>(scroller_).get_hscrollbar();
    // The bar must be both visible and mapped. A free page never counts as scrolling, even if a
    // bar lingers.
    return locked_width_ > 0 && bar != nullptr && bar->get_visible() && bar->get_mapped();
}

void BrowserTab::apply_page_layout(const layer::PageLayout& layout) {
    // Lays out again only when the locked width would change, so the same layout applied twice
    // does not reset the scroll position.
    if (lock_width_for(layout.width) != locked_width_) LayOutBrowser(layout.width);
    if (layout.text_size) view_.set_zoom_level(static_cast<int>(*layout.text_size));
}

// Microseconds of the monotonic clock cut to milliseconds in 32 bits. The value wraps after about
// 49.7 days, so only differences of ticks are meaningful.
std::uint32_t BrowserTab::tick_ms() const { return static_cast<std::uint32_t>(g_get_monotonic_time() / 1000); }

std::optional<std::string> BrowserTab::link_at(const memo::TextBoxObject& box, memo::Point page_point) {
    std::optional<std::string> link =
        layer::link_at(box, page_point, host_.tile_renderer().painter().text_layout());
    if (!link) return std::nullopt;
    // The layer gives the link in UTF-8; navigate expects Shift_JIS.
    return tarn::to_sjis(*link);
}

void BrowserTab::navigate(const std::string& address) {
    // A locked tab that has committed a page hands even a requested address to a new tab.
    if (opens_in_new_tab(navigation_lock_, committed_, NavigationKind::Requested)) {
        host_.open_in_new_tab(address);
        return;
    }
    view_.navigate(address);
}

void BrowserTab::go_back() {
    if (view_.can_go_back()) {
        view_.go_back();
        return;
    }
    if (carried_back_.empty()) return;
    // carried_back_ is oldest first, so its back element is the newest carried page. Taking it
    // removes it, and the loaded page then starts the engine's own history.
    TravelLogEntry entry = std::move(carried_back_.back());
    carried_back_.pop_back();
    view_.navigate(entry.url);
}

std::vector<std::string> BrowserTab::travel_titles(bool back) const {
    std::vector<std::string> titles;
    // The engine's items come nearest first, with the address when a page has no title. The
    // carried entries follow, newest first, converted from Shift_JIS.
    for (const PageView::TravelItem& item : view_.travel_items(back))
        titles.push_back(item.title.empty() ? item.uri : item.title);
    if (back)
        for (auto entry = carried_back_.rbegin(); entry != carried_back_.rend(); ++entry)
            titles.push_back(tarn::to_utf8(entry->title.empty() ? entry->url : entry->title));
    // For example, with 3 engine entries and 12 carried ones, the 15 titles are cut to
    // kTravelMenuEntries.
    if (titles.size() > kTravelMenuEntries) titles.resize(kTravelMenuEntries);
    return titles;
}

void BrowserTab::travel_to(bool back, std::size_t index) {
    // Indexes past the menu's length are ignored, matching the cut in travel_titles.
    if (index >= kTravelMenuEntries) return;
    const std::size_t own = view_.travel_items(back).size();
    if (index < own) {
        // Menu index 0 is one step away, so index 2 travels -3 in the back menu and +3 in the
        // forward menu.
        const int steps = static_cast<int>(index) + 1;
        view_.travel(back ? -steps : steps);
        return;
    }
    // Further back than the engine's list: the history carried from the last run, whose
    // newer entries are passed over.
    const std::size_t carried = index - own;
    // The forward menu has no carried part, so indexes past the engine's list do nothing there.
    if (!back || carried >= carried_back_.size()) return;
    // Worked case: 2 engine entries, 5 carried, index 3. Then carried is 1, position is 5-1-1=3,
    // entry [3] is loaded, and the list keeps only entries 0..2.
    const std::size_t position = carried_back_.size() - 1 - carried;
    TravelLogEntry entry = carried_back_[position];
    carried_back_.resize(position);
    view_.navigate(entry.url);
}

void BrowserTab::refresh(bool completely) { view_.reload(completely); }

void BrowserTab::UpOneLevel() {
    // Goes through navigate, so a locked tab opens the parent address in a new tab.
    if (std::optional<std::string> up = up_one_level(view_.location())) navigate(*up);
}

void BrowserTab::SetNavigationLock(bool locked) {
    navigation_lock_ = locked;
    host_.tab_changed(*this);
}

void BrowserTab::SetReloadInterval(std::int32_t seconds) {
    // Negative becomes 0. The old timer is always dropped first, so at most one timer runs per
    // tab.
    reload_seconds_ = std::max<std::int32_t>(seconds, 0);
    reload_timer_.disconnect();
    if (reload_seconds_ > 0) {
        reload_timer_ = Glib::signal_timeout().connect_seconds(
            sigc::mem_fun(*this, &BrowserTab::on_reload_timer), static_cast<unsigned>(reload_seconds_));
    }
    host_.tab_changed(*this);
}

bool BrowserTab::on_reload_timer() {
    // Returning false removes the GLib timeout; true keeps it firing every reload_seconds_.
    if (reload_seconds_ == 0) return false;
    ++automatic_reloads_;
    view_.reload(false);
    return true;
}

bool BrowserTab::SetTextSize(int level, bool ask) {
    // Out-of-range levels are clamped to 0..kZoomLevels-1. A level equal to the current one counts
    // as done, without asking.
    level = std::clamp(level, 0, PageView::kZoomLevels - 1);
    if (level == view_.zoom_level()) return true;
    // Anchored memos follow their words to any size; memos without an anchor hold the page
    // at the size they were drawn at.
    const bool locked = tab_layer_->layer().width_lock().state == layer::PageLayer::WidthLock::Locked;
    if (ask && locked) {
        if (!host_.ask_yes_no(kTextSizeQuestion)) return false;
        // The memos now belong to the new size; else the reload would restore the old one.
        tab_layer_->layer().adopt_layout(std::nullopt, static_cast<std::uint32_t>(level));
    }
    view_.set_zoom_level(level);
    // Memos were placed for the page as laid out before: the page loads again at the new size.
    if (locked && !view_.location().empty()) view_.reload(false);
    return true;
}

std::vector<TravelLogEntry> BrowserTab::back_history() const {
    std::vector<TravelLogEntry> history = carried_back_;
    std::vector<TravelLogEntry> recent = view_.back_list();  // nearest first
    // The engine's back list comes nearest first, so it is appended reversed. The whole list then
    // runs oldest first, carried part before this run's.
    history.insert(history.end(), recent.rbegin(), recent.rend());
    return history;
}

TabSession BrowserTab::session(bool with_history) const {
    TabSession session;
    session.address = view_.location();
    session.navigation_lock = navigation_lock_;
    session.reload_seconds = reload_seconds_;
    // Without history the travel log stays empty.
    if (with_history) session.travel_log = back_history();
    return session;
}

void BrowserTab::forget_tab(TabId closed) {
    if (opener_ == closed) opener_.reset();
    if (travel_source_ == closed) travel_source_.reset();
}

// Returning true after handing the address to a new tab stops this view's own navigation; false
// lets it go on.
bool BrowserTab::on_before_navigate(const std::string& address, NavigationKind kind) {
    // A locked tab keeps its page: what the user follows from it opens in a new tab.
    if (!opens_in_new_tab(navigation_lock_, committed_, kind)) return false;
    host_.open_in_new_tab(address);
    return true;
}

PageView* BrowserTab::on_new_window() {
    const std::uint32_t release = tab_layer_->layer().last_left_release_tick();
    // The layer's last left-button release wins. The view's is used when the layer has none, and
    // no tick at all lets popup_allowed judge without one. A value of 0 stands for "no release
    // recorded".
    const std::optional<std::uint32_t> last =
        release != 0 ? std::optional<std::uint32_t>(release)
                     : (view_.last_left_release_ms() != 0
                            ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(view_.last_left_release_ms()))
                            : std::nullopt);
    if (!popup_allowed(host_.block_popups(), last, tick_ms())) return nullptr;
    BrowserTab* tab = host_.new_tab_for_window(*this);
    // The engine loads the new window into the returned view; null refuses the window.
    return tab != nullptr ? &tab->view() : nullptr;
}

}  // namespace pelko
