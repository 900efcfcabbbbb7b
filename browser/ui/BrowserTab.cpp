#include "browser/ui/BrowserTab.h"

#include <algorithm>

#include "foundation/util/ShiftJis.h"
#include "layer/render/ObjectPainter.h"
#include "layer/render/TextBoxRenderer.h"
#include "layer/render/TileRenderer.h"

namespace pelko {

namespace {

template <typename Visit>
void for_each_document(const layer::FrameDocument& document, Visit&& visit) {
    visit(document);
    for (const layer::FrameDocument& frame : document.frames) for_each_document(frame, visit);
}

}  // namespace

BrowserTab::BrowserTab(WebEngine& engine, TabHost& host, PageView* related)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), host_(host), view_(engine, related) {
    tab_layer_ = std::make_unique<layer::TabLayer>(view_.native(), view_.widget(),
                                                   static_cast<layer::LayerHost&>(*this), host_.tile_renderer());
    tab_layer_->set_tool_mode(host_.current_tool() != nullptr);
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_NEVER);
    scroller_.set_shadow_type(Gtk::SHADOW_NONE);
    scroller_.add(*tab_layer_);
    tab_layer_->show();
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);
    scroller_.show();
    view_.signal_before_navigate().connect(sigc::mem_fun(*this, &BrowserTab::on_before_navigate));
    view_.signal_new_window().connect(sigc::mem_fun(*this, &BrowserTab::on_new_window));
    view_.signal_authenticate().connect(
        [this](WebKitAuthenticationRequest* request) { return host_.answer_authentication(request); });
    view_.signal_document_complete().connect(sigc::mem_fun(*this, &BrowserTab::on_document_complete));
    view_.signal_title_change().connect([this](const std::string&) { host_.tab_changed(*this); });
    view_.signal_navigate_complete().connect([this](const std::string&) { host_.tab_changed(*this); });
}

BrowserTab::~BrowserTab() {
    reload_timer_.disconnect();
    // The layer lets go of the view before the view goes.
    scroller_.remove();
    tab_layer_.reset();
}

void BrowserTab::on_document_complete(const std::string& address) {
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
    locked_width_ = std::max<std::int32_t>(width, 0);
    // A locked page keeps its width; a narrower tab scrolls sideways over it.
    scroller_.set_policy(locked_width_ > 0 ? Gtk::POLICY_AUTOMATIC : Gtk::POLICY_NEVER, Gtk::POLICY_NEVER);
    tab_layer_->set_size_request(locked_width_ > 0 ? locked_width_ : -1, -1);
}

void BrowserTab::apply_page_layout(const layer::PageLayout& layout) {
    if (layout.width != locked_width_) LayOutBrowser(layout.width);
    if (layout.text_size) view_.set_zoom_level(static_cast<int>(*layout.text_size));
}

std::uint32_t BrowserTab::tick_ms() const { return static_cast<std::uint32_t>(g_get_monotonic_time() / 1000); }

std::optional<std::string> BrowserTab::link_at(const memo::TextBoxObject& box, memo::Point page_point) {
    std::optional<std::string> link =
        layer::link_at(box, page_point, host_.tile_renderer().painter().text_layout());
    if (!link) return std::nullopt;
    return tarn::to_sjis(*link);
}

void BrowserTab::navigate(const std::string& address) { view_.navigate(address); }

void BrowserTab::go_back() {
    if (view_.can_go_back()) {
        view_.go_back();
        return;
    }
    if (carried_back_.empty()) return;
    TravelLogEntry entry = std::move(carried_back_.back());
    carried_back_.pop_back();
    view_.navigate(entry.url);
}

void BrowserTab::set_reload_interval(std::int32_t seconds) {
    reload_seconds_ = std::max<std::int32_t>(seconds, 0);
    reload_timer_.disconnect();
    if (reload_seconds_ > 0) {
        reload_timer_ = Glib::signal_timeout().connect_seconds(
            sigc::mem_fun(*this, &BrowserTab::on_reload_timer), static_cast<unsigned>(reload_seconds_));
    }
}

bool BrowserTab::on_reload_timer() {
    if (reload_seconds_ == 0) return false;
    view_.reload(false);
    return true;
}

std::vector<TravelLogEntry> BrowserTab::back_history() const {
    std::vector<TravelLogEntry> history = carried_back_;
    std::vector<TravelLogEntry> recent = view_.back_list();  // nearest first
    history.insert(history.end(), recent.rbegin(), recent.rend());
    return history;
}

TabSession BrowserTab::session(bool with_history) const {
    TabSession session;
    session.address = view_.location();
    session.navigation_lock = navigation_lock_;
    session.reload_seconds = reload_seconds_;
    if (with_history) session.travel_log = back_history();
    return session;
}

bool BrowserTab::on_before_navigate(const std::string& address) {
    // A locked tab keeps its page: navigations started from it open new tabs.
    if (!navigation_lock_ || view_.location().empty()) return false;
    if (address == view_.location()) return false;  // reloads stay
    host_.open_in_new_tab(address);
    return true;
}

PageView* BrowserTab::on_new_window() {
    if (host_.block_popups()) {
        const std::int64_t now_ms = g_get_monotonic_time() / 1000;
        const std::int64_t last = view_.last_left_release_ms();
        if (last == 0 || now_ms - last > kPopupClickWindowMs) return nullptr;
    }
    BrowserTab* tab = host_.new_tab_for_window(*this);
    return tab != nullptr ? &tab->view() : nullptr;
}

}  // namespace pelko
