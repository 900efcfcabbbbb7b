#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/settings/TabSession.h"
#include "browser/ui/PageView.h"
#include "browser/ui/TabHost.h"
#include "layer/edit/LayerHost.h"
#include "layer/edit/UndoStack.h"
#include "layer/ui/TabLayer.h"

namespace pelko {

// One tab: a page view with its annotation layer laid over it, and the tab's own state
// (navigation lock, automatic reload, the back history carried over from an earlier run,
// the page width a page's memos lock, the undo records of its memo changes). The widget is managed by the notebook that shows it.
// User-interface thread only.
class BrowserTab : public Gtk::Box, private layer::LayerHost {
public:
    // A new window request comes 50 ms after a click at most, or it is a popup.
    static constexpr std::int64_t kPopupClickWindowMs = 50;

    // `related` is the view of the tab whose page asked for this one as a new window.
    BrowserTab(WebEngine& engine, TabHost& host, PageView* related);
    ~BrowserTab() override;

    PageView& view() { return view_; }
    const PageView& view() const { return view_; }
    layer::PageLayer& layer() { return tab_layer_->layer(); }
    layer::TabLayer& tab_layer() { return *tab_layer_; }

    // Places the page: `width` > 0 lays it out that wide (a horizontal scroll bar shows
    // when the tab is narrower), 0 or less lets it follow the tab.
    void LayOutBrowser(std::int32_t width);
    // The width the page is locked to; 0 when it is free.
    std::int32_t locked_width() const { return locked_width_; }
    // The addresses of the page's documents (top first, then frames in order; Shift_JIS).
    std::vector<std::string> document_addresses() const;

    // Loads an address (Shift_JIS); a locked tab opens it in a new tab instead.
    void navigate(const std::string& address);
    // Back within this run's history, then through the history carried from the last run.
    void go_back();

    bool navigation_lock() const { return navigation_lock_; }
    void set_navigation_lock(bool locked) { navigation_lock_ = locked; }
    std::int32_t reload_interval() const { return reload_seconds_; }
    // Reloads every `seconds` (0 stops; negative counts as 0).
    void set_reload_interval(std::int32_t seconds);

    // Back history of an earlier run: the engine cannot take entries it did not visit, so
    // the tab keeps them and offers them behind its own back list.
    void set_carried_back_history(std::vector<TravelLogEntry> entries) { carried_back_ = std::move(entries); }
    // The whole back history, oldest first as the settings file keeps it.
    std::vector<TravelLogEntry> back_history() const;
    // What the settings file keeps of this tab; `with_history` adds the back history.
    TabSession session(bool with_history) const;

    BrowserTab* opener() const { return opener_; }
    void set_opener(BrowserTab* opener) { opener_ = opener; }

private:
    // layer::LayerHost
    memo::LocalMemoStore& memo_store() override { return host_.memo_store(); }
    layer::DrawTool* current_tool() const override { return host_.current_tool(); }
    std::string user_name() const override { return host_.user_name(); }
    std::uint32_t tick_ms() const override;
    layer::UndoStack& undo_stack() override { return undo_; }
    std::int32_t view_width() const override { return view_.widget().get_allocated_width(); }
    void edit_state_changed() override { host_.edit_state_changed(); }
    void open_file(const std::string& path) override { host_.open_dropped(path); }
    void show_message(const std::string& text) override { host_.show_warning(text); }
    std::optional<std::string> link_at(const memo::TextBoxObject& box, memo::Point page_point) override;
    void open_link(const std::string& address) override { navigate(address); }
    void focus_layer() override { tab_layer_->focus(); }
    void repaint_feedback(const std::optional<memo::Rect>& client) override { tab_layer_->repaint_feedback(client); }
    std::uint32_t text_size() const override { return static_cast<std::uint32_t>(view_.zoom_level()); }
    std::uint32_t default_text_size() const override { return host_.default_text_size(); }
    void apply_page_layout(const layer::PageLayout& layout) override;

    void on_document_complete(const std::string& address);
    bool on_before_navigate(const std::string& address);
    PageView* on_new_window();
    bool on_reload_timer();

    TabHost& host_;
    PageView view_;
    // Holds the layer; scrolls sideways when the page is locked wider than the tab.
    Gtk::ScrolledWindow scroller_;
    // Survives navigations: undo finds the packages again by address.
    layer::UndoStack undo_;
    std::unique_ptr<layer::TabLayer> tab_layer_;
    std::int32_t locked_width_ = 0;
    bool navigation_lock_ = false;
    std::int32_t reload_seconds_ = 0;
    sigc::connection reload_timer_;
    std::vector<TravelLogEntry> carried_back_;  // oldest first
    BrowserTab* opener_ = nullptr;
};

}  // namespace pelko
