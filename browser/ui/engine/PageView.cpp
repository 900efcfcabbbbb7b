/*
 * Wraps one WebKitWebView for a tab. The constructor builds a content manager of the view's own
 * that carries an injected error-reporting script, creates the view (from a related view when
 * there is one) and connects the engine's GObject signals to static handlers that get the PageView
 * back from the user data. Each handler does its work inside guarded, so an exception stops at the
 * C boundary, then re-emits the event on a sigc signal, with addresses and titles turned into
 * Shift_JIS where the model keeps them. The view adds or drops the engine's offline filter as the
 * engine goes offline or online, and a failed load while offline is replaced by the offline page.
 * The destructor disconnects every handler tied to this object before it destroys the widget.
 */
#include "browser/ui/engine/PageView.h"

#include <algorithm>
#include <cmath>

#include "browser/app/AddressUri.h"
#include "browser/app/OfflinePage.h"
#include "foundation/stream/DebugLog.h"
#include "foundation/util/ShiftJis.h"

namespace pelko {

namespace {

// This name must match the handler the reporter script posts to and the detail of the signal
// connected in the constructor; if only one of them changes, script errors stop arriving.
constexpr const char kScriptErrorHandler[] = "pelkoScriptError";
// Reports the page's uncaught script errors (not failed loads of images and scripts, which
// are plain events) to the tab, which decides whether to show them.
constexpr const char kScriptErrorReporter[] =
    "addEventListener('error', function (e) {"
    "  if (!(e instanceof ErrorEvent)) return;"
    "  try { window.webkit.messageHandlers.pelkoScriptError.postMessage("
    "    [e.lineno | 0, e.colno | 0, String(e.message), String(e.filename)]); } catch (x) {}"
    "}, true);";

// Null from the engine (no address or title yet) becomes an empty string instead of reaching the
// converter. The title variant writes characters that Shift_JIS cannot hold as numeric references.
std::string sjis_of(const char* utf8) { return utf8 != nullptr ? tarn::to_sjis(utf8) : std::string(); }
std::string sjis_title_of(const char* utf8) {
    return utf8 != nullptr ? tarn::to_sjis_with_references(utf8) : std::string();
}
std::string text_of(const char* utf8) { return utf8 != nullptr ? std::string(utf8) : std::string(); }

// Takes over the GList the engine returned and frees it after the loop. g_list_free releases only
// the list nodes, not the items they point to. The entries keep the engine's order.
std::vector<TravelLogEntry> entries_of(GList* list) {
    std::vector<TravelLogEntry> entries;
    for (GList* item = list; item != nullptr; item = item->next) {
        auto* entry = WEBKIT_BACK_FORWARD_LIST_ITEM(item->data);
        entries.push_back({sjis_of(webkit_back_forward_list_item_get_uri(entry)),
                           sjis_title_of(webkit_back_forward_list_item_get_title(entry))});
    }
    g_list_free(list);
    return entries;
}

// Runs a handler from an engine callback; nothing may unwind into C.
template <typename Handler>
auto guarded(const char* where, Handler handler, decltype(handler()) fallback) -> decltype(handler()) {
    // On any exception the error is logged with `where` and `fallback` is returned, so the engine
    // gets a neutral answer (FALSE or null) and no stack unwinds through C frames.
    try {
        return handler();
    } catch (const std::exception& error) {
        tarn::dlog() << where << ": " << error.what() << "\n";
    } catch (...) {
        tarn::dlog() << where << ": failed\n";
    }
    return fallback;
}

// Adapts a handler that returns nothing to guarded by returning a dummy 0, so it uses the same
// catch-and-log path.
template <typename Handler>
void guarded_void(const char* where, Handler handler) {
    guarded(
        where,
        [&] {
            handler();
            return 0;
        },
        0);
}

// A link click or form submission that arrives as a redirect counts as Automatic, not as the
// user's. For example, a clicked link whose server redirects comes back with is_redirect set and
// yields Automatic.
NavigationKind kind_of(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return webkit_navigation_action_is_redirect(action) ? NavigationKind::Automatic
                                                                : NavigationKind::LinkOrForm;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return NavigationKind::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return NavigationKind::Reload;
        default:
            // A script acting on a click is the user's; frames loading, redirects and timed
            // refreshes are not.
            return webkit_navigation_action_is_user_gesture(action) && !webkit_navigation_action_is_redirect(action)
                       ? NavigationKind::Requested
                       : NavigationKind::Automatic;
    }
}

}  // namespace

PageView::PageView(WebEngine& engine, PageView* related) : engine_(engine) {
    // Each view has its own content manager, so a script error names its own tab.
    content_ = webkit_user_content_manager_new();
    // The reporter goes into every frame at document start, so it is listening before the page's
    // own scripts run. Once it is added to the manager, the local reference is dropped.
    WebKitUserScript* reporter =
        webkit_user_script_new(kScriptErrorReporter, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, reporter);
    webkit_user_script_unref(reporter);
    webkit_user_content_manager_register_script_message_handler(content_, kScriptErrorHandler);
    // The signal detail names the handler, so only messages posted to pelkoScriptError reach
    // on_script_message.
    g_signal_connect(content_, (std::string("script-message-received::") + kScriptErrorHandler).c_str(),
                     G_CALLBACK(on_script_message), this);

    // A related view builds the new view from `related`, with no web-context passed; otherwise the
    // view joins the engine's context. Both views get this view's content manager.
    GtkWidget* created =
        related != nullptr
            ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related->view_, "user-content-manager",
                                      content_, nullptr))
            : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", engine.context(),
                                      "user-content-manager", content_, nullptr));
    // g_object_ref_sink turns the widget's floating reference into one that PageView holds until
    // the destructor, separate from any reference a container takes.
    view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(created));
    webkit_web_view_set_settings(view_, engine.settings());
    widget_ = Glib::wrap(GTK_WIDGET(view_));

    // Every handler gets `this` as user data; the destructor relies on that to disconnect them all
    // by data.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(on_title), this);
    g_signal_connect(view_, "notify::is-loading", G_CALLBACK(on_loading), this);
    g_signal_connect(view_, "notify::favicon", G_CALLBACK(on_favicon), this);
    g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(on_mouse_target), this);
    g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
    g_signal_connect(view_, "authenticate", G_CALLBACK(on_authenticate), this);
    g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_release), this);
    g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed", G_CALLBACK(on_history), this);
    // Applies the current offline state once before subscribing, so a view created while offline
    // already holds the rule.
    follow_offline();
    offline_changed_ = engine_.signal_offline_changed().connect(sigc::mem_fun(*this, &PageView::follow_offline));
}

// Disconnects first, so no engine callback can reach a PageView that is being destroyed. The
// back-forward list is a separate object and needs its own disconnect.
PageView::~PageView() {
    offline_changed_.disconnect();
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, kScriptErrorHandler);
    // The container that showed the view has let it go; destroying the widget ends its
    // page before the last reference goes.
    gtk_widget_destroy(GTK_WIDGET(view_));
    // Releases the reference taken by g_object_ref_sink, then the content manager created in the
    // constructor.
    g_object_unref(view_);
    g_object_unref(content_);
}

// Converts the Shift_JIS address to UTF-8 and lets uri_for_address make a URI from it. An address
// that gives an empty result loads nothing.
void PageView::navigate(const std::string& address) {
    std::string uri = uri_for_address(tarn::to_utf8(address));
    if (uri.empty()) return;
    webkit_web_view_load_uri(view_, uri.c_str());
}

void PageView::go_back() { webkit_web_view_go_back(view_); }
void PageView::go_forward() { webkit_web_view_go_forward(view_); }

// Index 0 is the current entry, so travel(0) returns false without loading. For example,
// travel(-2) goes two pages back, and a step past either end finds no item and returns false.
bool PageView::travel(int steps) {
    WebKitBackForwardListItem* item =
        webkit_back_forward_list_get_nth_item(webkit_web_view_get_back_forward_list(view_), steps);
    if (steps == 0 || item == nullptr) return false;
    webkit_web_view_go_to_back_forward_list_item(view_, item);
    return true;
}

void PageView::stop() { webkit_web_view_stop_loading(view_); }

void PageView::reload(bool completely) {
    if (completely)
        webkit_web_view_reload_bypass_cache(view_);
    else
        webkit_web_view_reload(view_);
}

bool PageView::can_go_back() const { return webkit_web_view_can_go_back(view_); }
bool PageView::can_go_forward() const { return webkit_web_view_can_go_forward(view_); }
std::string PageView::location() const { return sjis_of(webkit_web_view_get_uri(view_)); }
std::string PageView::title() const { return sjis_title_of(webkit_web_view_get_title(view_)); }
std::string PageView::location_utf8() const { return text_of(webkit_web_view_get_uri(view_)); }
std::string PageView::title_utf8() const { return text_of(webkit_web_view_get_title(view_)); }
bool PageView::busy() const { return webkit_web_view_is_loading(view_); }

void PageView::set_zoom_level(int level) {
    if (level < 0) level = 0;
    if (level >= kZoomLevels) level = kZoomLevels - 1;
    webkit_web_view_set_zoom_level(view_, kZoomFactors[level]);
}

// The engine's factor need not be in the table, so the nearest level is searched. For 1.1 the
// distances are 0.35, 0.225, 0.1, 0.15 and 0.4, giving level 2. On a tie the lower level wins
// because the comparison is strict.
int PageView::zoom_level() const {
    const double factor = webkit_web_view_get_zoom_level(view_);
    int nearest = 0;
    for (int level = 1; level < kZoomLevels; ++level) {
        if (std::fabs(kZoomFactors[level] - factor) < std::fabs(kZoomFactors[nearest] - factor))
            nearest = level;
    }
    return nearest;
}

// Unlike travel_items, this gives Shift_JIS addresses and titles for the model, in the order the
// engine's back list gives.
std::vector<TravelLogEntry> PageView::back_list() const {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
    return entries_of(webkit_back_forward_list_get_back_list(list));
}


// The same walk as entries_of, but it keeps UTF-8 texts for the menus and can read either list.
std::vector<PageView::TravelItem> PageView::travel_items(bool back) const {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
    GList* entries =
        back ? webkit_back_forward_list_get_back_list(list) : webkit_back_forward_list_get_forward_list(list);
    std::vector<TravelItem> items;
    for (GList* item = entries; item != nullptr; item = item->next) {
        auto* entry = WEBKIT_BACK_FORWARD_LIST_ITEM(item->data);
        items.push_back({text_of(webkit_back_forward_list_item_get_uri(entry)),
                         text_of(webkit_back_forward_list_item_get_title(entry))});
    }
    g_list_free(entries);
    // The engine lists the forward entries farthest first.
    if (!back) std::reverse(items.begin(), items.end());
    return items;
}

// The engine's surface is only borrowed, so a reference is added before it is returned; the caller
// releases it with cairo_surface_destroy.
cairo_surface_t* PageView::favicon() const {
    cairo_surface_t* icon = webkit_web_view_get_favicon(view_);
    return icon != nullptr ? cairo_surface_reference(icon) : nullptr;
}

// Only navigation actions are judged. Every other decision type returns FALSE, so the engine
// applies its default handling.
gboolean PageView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* self = static_cast<PageView*>(data);
    return guarded(
        "BeforeNavigate",
        [&]() -> gboolean {
            WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            WebKitURIRequest* request = webkit_navigation_action_get_request(action);
            // When the signal answers true, the navigation is ignored and TRUE marks the decision
            // as handled; FALSE lets the engine go on as usual.
            if (self->before_navigate_.emit(sjis_of(webkit_uri_request_get_uri(request)), kind_of(action))) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        },
        FALSE);
}

// navigate_complete fires when the load commits and document_complete when it finishes. Each
// passes the Shift_JIS location read at that moment.
void PageView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    guarded_void("LoadChanged", [&] {
        if (event == WEBKIT_LOAD_COMMITTED) self->navigate_complete_.emit(self->location());
        if (event == WEBKIT_LOAD_FINISHED) self->document_complete_.emit(self->location());
    });
}

// The early return keeps adding and removing paired: the filter is added only on a change from not
// holding to holding and removed only on the reverse, so a repeated offline signal does nothing.
void PageView::follow_offline() {
    const bool hold = engine_.offline() && engine_.offline_rule() != nullptr;
    if (hold == holds_offline_rule_) return;
    if (hold)
        webkit_user_content_manager_add_filter(content_, engine_.offline_rule());
    else
        webkit_user_content_manager_remove_filter(content_, engine_.offline_rule());
    holds_offline_rule_ = hold;
}

gboolean PageView::on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar* uri, GError*, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    return guarded(
        "LoadFailed",
        [&]() -> gboolean {
            // Only failures of network addresses while offline are taken over. Returning FALSE in
            // every other case leaves the failure to the engine.
            if (uri == nullptr || !self->engine_.offline() || !is_network_address(uri)) return FALSE;
            // In place of the engine's own error page; the address stays the refused one, so
            // a reload once online loads it.
            webkit_web_view_load_alternate_html(view, offline_page(uri).c_str(), uri, nullptr);
            return TRUE;
        },
        FALSE);
}

// Like the busy, icon and history handlers, this one emits no value; listeners read the new state
// through the view's getters.
void PageView::on_title(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    guarded_void("TitleChange", [&] { self->title_change_.emit(); });
}

void PageView::on_loading(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    guarded_void("BusyChange", [&] { self->busy_change_.emit(); });
}

void PageView::on_favicon(GObject*, GParamSpec*, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    guarded_void("IconChange", [&] { self->icon_change_.emit(); });
}

void PageView::on_history(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    guarded_void("HistoryChange", [&] { self->history_change_.emit(); });
}

// Hovering anything that is not a link emits an empty string, which clears the status text.
void PageView::on_mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    guarded_void("StatusTextChange", [&] {
        const char* link =
            webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
        self->status_text_change_.emit(text_of(link));
    });
}

// The returned PageView's WebKitWebView goes to the engine, which loads the requested page into
// it; null refuses the new window.
GtkWidget* PageView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    return guarded(
        "NewWindow",
        [&]() -> GtkWidget* {
            PageView* view = self->new_window_.emit();
            return view != nullptr ? GTK_WIDGET(view->view_) : nullptr;
        },
        static_cast<GtkWidget*>(nullptr));
}

// TRUE tells the engine a slot handled the request; FALSE leaves it to the engine's default
// handling.
gboolean PageView::on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    return guarded(
        "Authenticate", [&]() -> gboolean { return self->authenticate_.emit(request) ? TRUE : FALSE; },
        FALSE);
}

// Records only left-button releases, converting g_get_monotonic_time microseconds to milliseconds
// (5 000 000 µs becomes 5000 ms). Returning FALSE lets the page still receive the event.
gboolean PageView::on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button == 1)
        static_cast<PageView*>(data)->last_left_release_ms_ = g_get_monotonic_time() / 1000;
    return FALSE;
}

// The script posts [line, column, message, filename]; a value that is not an array is dropped.
// Each property read gives a new reference, and all four are released after their texts are
// copied.
void PageView::on_script_message(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* self = static_cast<PageView*>(data);
    guarded_void("ScriptError", [&] {
        if (!jsc_value_is_array(value)) return;
        auto part = [&](unsigned index) {
            JSCValue* item = jsc_value_object_get_property_at_index(value, index);
            return item;
        };
        ScriptError error;
        JSCValue* line = part(0);
        JSCValue* column = part(1);
        JSCValue* message = part(2);
        JSCValue* source = part(3);
        error.line = jsc_value_to_int32(line);
        error.column = jsc_value_to_int32(column);
        char* message_text = jsc_value_to_string(message);
        char* source_text = jsc_value_to_string(source);
        // A page decides these texts: keep them to a size a dialog can show.
        error.message = text_of(message_text).substr(0, 2048);
        error.source = text_of(source_text).substr(0, 2048);
        g_free(message_text);
        g_free(source_text);
        for (JSCValue* item : {line, column, message, source}) g_object_unref(item);
        self->script_error_.emit(error);
    });
}

}  // namespace pelko
