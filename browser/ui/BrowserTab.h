#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser/app/TabList.h"
#include "browser/settings/TabSession.h"
#include "browser/ui/TabHost.h"
#include "browser/ui/bars/FindBar.h"
#include "browser/ui/engine/PageView.h"
#include "layer/edit/LayerHost.h"
#include "layer/edit/UndoStack.h"
#include "layer/ui/TabLayer.h"

namespace pelko {

// One tab: a page view with its annotation layer laid over it, in a container that scrolls
// sideways when the page is locked wider than the tab, a find bar at its foot, and the tab's
// own state: navigation lock, automatic reload, the back history carried over from an
// earlier run, its opener, the undo records of its memo changes. Other tabs are named by id,
// never held: a reference to a tab that closed finds nothing. The widget is managed by the
// stack that shows it. User-interface thread only.
class BrowserTab : public Gtk::Box, private layer::LayerHost {
public:
    // `related` is the view of the tab whose page asked for this one as a new window.
    BrowserTab(WebEngine& engine, TabHost& host, PageView* related);
    ~BrowserTab() override;

    TabId id() const { return id_; }
    PageView& view() { return view_; }
    const PageView& view() const { return view_; }
    layer::PageLayer& layer() { return tab_layer_->layer(); }
    layer::TabLayer& tab_layer() { return *tab_layer_; }
    FindBar& find_bar() { return find_bar_; }

    // Places the page: a width the page's memos recorded (see lock_width_for) lays it out
    // that wide, with a horizontal scroll bar when the tab is narrower; 0 or less, or a width
    // no window can have, lets it follow the tab.
    void LayOutBrowser(std::int32_t width);
    // The width the page is locked to; 0 when it is free.
    std::int32_t locked_width() const { return locked_width_; }
    // Whether the horizontal scroll bar shows (the page is wider than the tab).
    // The width of the page area the tab shows (a locked page may be wider).
    std::int32_t visible_width() const;
    bool scrolls_sideways() const;
    // The addresses of the page's documents (top first, then frames in order; Shift_JIS).
    std::vector<std::string> document_addresses() const;

    // Loads an address (Shift_JIS); a locked tab opens it in a new tab instead.
    void navigate(const std::string& address);
    // Back within this run's history, then through the history carried from the last run.
    void go_back();
    bool can_go_back() const { return view_.can_go_back() || !carried_back_.empty(); }
    // Goes to the n-th entry (0: nearest) of the back or forward menu.
    void travel_to(bool back, std::size_t index);
    // The titles of the back or forward menu, nearest first, at most 10 (UTF-8; the address
    // where a page has no title).
    std::vector<std::string> travel_titles(bool back) const;
    // Reloads (completely: past the caches).
    void refresh(bool completely);
    // The address one level up, when there is one.
    void UpOneLevel();

    bool navigation_lock() const { return navigation_lock_; }
    void SetNavigationLock(bool locked);
    std::int32_t reload_interval() const { return reload_seconds_; }
    // Reloads every `seconds` (0 stops; negative counts as 0).
    void SetReloadInterval(std::int32_t seconds);
    // How many times the automatic reload has run.
    std::uint64_t automatic_reloads() const { return automatic_reloads_; }

    // Sets the text size 0..4. With `ask`, a page with memos first asks whether to go on,
    // since the memos may no longer fit the page; false when the user said no.
    bool SetTextSize(int level, bool ask);
    int TextSize() const { return view_.zoom_level(); }

    // Back history of an earlier run: the engine cannot take entries it did not visit, so
    // the tab keeps them and offers them behind its own back list.
    void set_carried_back_history(std::vector<TravelLogEntry> entries) { carried_back_ = std::move(entries); }
    // The whole back history, oldest first as the settings file keeps it.
    std::vector<TravelLogEntry> back_history() const;
    // What the settings file keeps of this tab; `with_history` adds the back history.
    TabSession session(bool with_history) const;

    std::optional<TabId> opener() const { return opener_; }
    void set_opener(std::optional<TabId> opener) { opener_ = opener; }
    // The tab whose back history this one takes over at its first navigation.
    void set_travel_log_source(std::optional<TabId> source) { travel_source_ = source; }
    // A closed tab is no one's opener or source any more.
    void forget_tab(TabId closed);

    bool suppress_script_errors() const { return suppress_script_errors_; }

    // Confirms the text box being edited over this tab's page, if any (before the tab goes).
    void end_editing();

private:
    // layer::LayerHost
    memo::LocalMemoStore& memo_store() override { return host_.memo_store(); }
    layer::DrawTool* current_tool() const override { return host_.current_tool(); }
    std::string user_name() const override { return host_.user_name(); }
    std::uint32_t tick_ms() const override;
    layer::UndoStack& undo_stack() override { return undo_; }
    std::int32_t view_width() const override { return view_.widget().get_allocated_width(); }
    void edit_state_changed() override { host_.edit_state_changed(); }
    void anchors_changed() override { host_.tab_anchors_changed(*this); }
    void open_file(const std::string& path) override { host_.open_dropped(path); }
    void show_message(const std::string& text) override { host_.show_warning(text); }
    void bind_panel(int panel, const layer::ObjectRef& object) override { host_.bind_panel(*this, panel, object); }
    void unbind_panel() override { host_.unbind_panel(); }
    std::optional<std::string> link_at(const memo::TextBoxObject& box, memo::Point page_point) override;
    void open_link(const std::string& address) override { navigate(address); }
    void focus_layer() override { tab_layer_->focus(); }
    void repaint_feedback(const std::optional<memo::Rect>& client) override { tab_layer_->repaint_feedback(client); }
    std::uint32_t text_size() const override { return static_cast<std::uint32_t>(view_.zoom_level()); }
    std::uint32_t default_text_size() const override { return host_.default_text_size(); }
    void apply_page_layout(const layer::PageLayout& layout) override;

    void on_navigate_complete(const std::string& address);
    void on_document_complete(const std::string& address);
    bool on_before_navigate(const std::string& address, NavigationKind kind);
    PageView* on_new_window();
    bool on_reload_timer();

    static TabId next_id_;

    TabId id_;
    TabHost& host_;
    PageView view_;
    // Holds the layer; scrolls sideways when the page is locked wider than the tab.
    Gtk::ScrolledWindow scroller_;
    FindBar find_bar_;
    // Survives navigations: undo finds the packages again by address.
    layer::UndoStack undo_;
    std::unique_ptr<layer::TabLayer> tab_layer_;
    std::int32_t locked_width_ = 0;
    bool navigation_lock_ = false;
    bool committed_ = false;  // a page of this tab committed: the lock applies from then on
    std::int32_t reload_seconds_ = 0;
    std::uint64_t automatic_reloads_ = 0;
    sigc::connection reload_timer_;
    bool suppress_script_errors_ = true;
    std::vector<TravelLogEntry> carried_back_;  // oldest first
    std::optional<TabId> opener_;
    std::optional<TabId> travel_source_;
};

}  // namespace pelko
