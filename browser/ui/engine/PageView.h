#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "browser/app/TabRules.h"
#include "browser/settings/TabSession.h"
#include "browser/ui/engine/WebEngine.h"

namespace pelko {

// Our face of one engine view: the operations and events a tab relies on. Addresses and
// titles kept in the model (settings, closed pages) are Shift_JIS, titles with numeric
// references for what Shift_JIS cannot hold; what only goes to the screen stays UTF-8 (the
// *_utf8 operations). While the engine works offline the view holds its offline rule, and a
// refused page shows the offline page in its place (the address stays the page's). Holds a reference on the WebKitWebView; the widget is placed into a
// container by the tab. User-interface thread only. No exception leaves the engine's
// callbacks.
class PageView {
public:
    // Text-zoom levels 0 (smallest) .. 4 (largest).
    static constexpr int kZoomLevels = 5;
    static constexpr double kZoomFactors[kZoomLevels] = {0.75, 0.875, 1.0, 1.25, 1.5};

    // One entry of the back or forward list, for the travel menus (UTF-8).
    struct TravelItem {
        std::string uri;
        std::string title;
    };

    // A script error of the page (UTF-8 texts).
    struct ScriptError {
        int line = 0;
        int column = 0;
        std::string message;
        std::string source;
    };

    // A view in the engine's context; `related` is the view that asked for this one as a
    // new window (the new view shares its web process), or null. `engine` must outlive the
    // view.
    PageView(WebEngine& engine, PageView* related);
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    Gtk::Widget& widget() { return *widget_; }
    const Gtk::Widget& widget() const { return *widget_; }
    WebKitWebView* native() const { return view_; }

    // Loads an address (Shift_JIS): file paths and typed host names become URIs.
    void navigate(const std::string& address);
    void go_back();
    void go_forward();
    // Travels `steps` entries back (negative) or forward (positive) in the engine's list.
    bool travel(int steps);
    void stop();
    // A normal reload, or one that bypasses the caches.
    void reload(bool completely);
    bool can_go_back() const;
    bool can_go_forward() const;

    std::string location() const;  // Shift_JIS; empty before the first load
    std::string title() const;     // Shift_JIS with references
    std::string location_utf8() const;
    std::string title_utf8() const;
    bool busy() const;

    void set_zoom_level(int level);  // clamped to 0..4
    int zoom_level() const;          // the level nearest the current factor

    // The back entries, nearest first.
    std::vector<TravelLogEntry> back_list() const;
    // The back or forward entries, nearest first.
    std::vector<TravelItem> travel_items(bool back) const;

    // The page's icon from the engine's icon database, or null (a new reference).
    cairo_surface_t* favicon() const;

    // Milliseconds (monotonic) of the last left-button release on the page; 0 if none.
    std::int64_t last_left_release_ms() const { return last_left_release_ms_; }

    // Events. Before-navigate answers true to cancel (the address is Shift_JIS).
    sigc::signal<bool(const std::string&, NavigationKind)>& signal_before_navigate() { return before_navigate_; }
    sigc::signal<void(const std::string&)>& signal_navigate_complete() { return navigate_complete_; }
    sigc::signal<void(const std::string&)>& signal_document_complete() { return document_complete_; }
    sigc::signal<void()>& signal_title_change() { return title_change_; }
    // The hovered link's address, or empty (UTF-8).
    sigc::signal<void(const std::string&)>& signal_status_text_change() { return status_text_change_; }
    sigc::signal<void()>& signal_busy_change() { return busy_change_; }
    sigc::signal<void()>& signal_icon_change() { return icon_change_; }
    sigc::signal<void()>& signal_history_change() { return history_change_; }
    sigc::signal<void(const ScriptError&)>& signal_script_error() { return script_error_; }
    // A page asks for a new window: answer a view to load it in, or null to cancel.
    sigc::signal<PageView*()>& signal_new_window() { return new_window_; }
    // The engine asks for credentials; answer true when handled (see webkit "authenticate").
    sigc::signal<bool(WebKitAuthenticationRequest*)>& signal_authenticate() { return authenticate_; }

private:
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                     gpointer);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer);
    // Holds or drops the engine's offline rule as the engine works offline or not.
    void follow_offline();
    static void on_title(GObject*, GParamSpec*, gpointer);
    static void on_loading(GObject*, GParamSpec*, gpointer);
    static void on_favicon(GObject*, GParamSpec*, gpointer);
    static void on_history(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer);
    static void on_mouse_target(WebKitWebView*, WebKitHitTestResult*, guint, gpointer);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    static gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest*, gpointer);
    static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer);
    static void on_script_message(WebKitUserContentManager*, JSCValue*, gpointer);

    WebEngine& engine_;
    WebKitWebView* view_ = nullptr;
    WebKitUserContentManager* content_ = nullptr;
    bool holds_offline_rule_ = false;
    sigc::connection offline_changed_;
    Gtk::Widget* widget_ = nullptr;  // gtkmm's wrapper, owned by the C object
    std::int64_t last_left_release_ms_ = 0;

    sigc::signal<bool(const std::string&, NavigationKind)> before_navigate_;
    sigc::signal<void(const std::string&)> navigate_complete_;
    sigc::signal<void(const std::string&)> document_complete_;
    sigc::signal<void()> title_change_;
    sigc::signal<void(const std::string&)> status_text_change_;
    sigc::signal<void()> busy_change_;
    sigc::signal<void()> icon_change_;
    sigc::signal<void()> history_change_;
    sigc::signal<void(const ScriptError&)> script_error_;
    sigc::signal<PageView*()> new_window_;
    sigc::signal<bool(WebKitAuthenticationRequest*)> authenticate_;
};

}  // namespace pelko
