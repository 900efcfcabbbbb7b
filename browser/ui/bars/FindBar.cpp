/*
 * Wraps the tab view's WebKitFindController in a small bar. The constructor takes its own
 * reference to the controller and routes entry changes to search(), key presses to on_key, and the
 * controller's found-text and failed-to-find-text signals to static callbacks that update result_
 * and matches_. The destructor disconnects those callbacks by the bar's pointer before dropping
 * the reference, so none reaches a destroyed bar. Closing finishes the search before hiding.
 */
#include "browser/ui/bars/FindBar.h"

#include <string>

namespace pelko {

namespace {

constexpr guint kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// The match limit given to each search; the count that found-text reports is capped by it.
constexpr guint kMaxMatches = 1000;

}  // namespace

FindBar::FindBar(WebKitWebView* view)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4), finder_(webkit_web_view_get_find_controller(view)) {
    // Balanced by the g_object_unref in the destructor.
    g_object_ref(finder_);
    set_border_width(2);
    auto* label = Gtk::make_managed<Gtk::Label>("検索:");
    pack_start(*label, Gtk::PACK_SHRINK);
    entry_.set_width_chars(30);
    pack_start(entry_, Gtk::PACK_SHRINK);
    previous_.set_image_from_icon_name("go-up", Gtk::ICON_SIZE_BUTTON);
    previous_.set_tooltip_text("前を検索");
    next_.set_image_from_icon_name("go-down", Gtk::ICON_SIZE_BUTTON);
    next_.set_tooltip_text("次を検索");
    close_.set_image_from_icon_name("window-close", Gtk::ICON_SIZE_BUTTON);
    close_.set_relief(Gtk::RELIEF_NONE);
    close_.set_tooltip_text("閉じる");
    pack_start(previous_, Gtk::PACK_SHRINK);
    pack_start(next_, Gtk::PACK_SHRINK);
    pack_start(result_, Gtk::PACK_SHRINK);
    pack_end(close_, Gtk::PACK_SHRINK);

    entry_.signal_changed().connect(sigc::mem_fun(*this, &FindBar::search));
    // Connected before the entry's default handler so that Enter and Esc are taken before the
    // entry acts on them.
    entry_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBar::on_key), false);
    next_.signal_clicked().connect([this] { webkit_find_controller_search_next(finder_); });
    previous_.signal_clicked().connect([this] { webkit_find_controller_search_previous(finder_); });
    close_.signal_clicked().connect(sigc::mem_fun(*this, &FindBar::close));
    g_signal_connect(finder_, "found-text", G_CALLBACK(on_found), this);
    g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(on_failed), this);
    show_all_children();
}

FindBar::~FindBar() {
    // Removes both controller handlers, which were connected with this as their data.
    g_signal_handlers_disconnect_by_data(finder_, this);
    g_object_unref(finder_);
}

void FindBar::open() {
    show();
    entry_.grab_focus();
    // Selects all existing text, so typing replaces the previous query.
    entry_.select_region(0, -1);
}

void FindBar::close() {
    webkit_find_controller_search_finish(finder_);
    result_.set_text("");
    hide();
}

void FindBar::search() {
    const Glib::ustring text = entry_.get_text();
    // The search runs asynchronously; matches_ stays 0 until on_found or on_failed reports.
    matches_ = 0;
    // An empty box ends the search and clears the result label instead of searching for nothing.
    if (text.empty()) {
        webkit_find_controller_search_finish(finder_);
        result_.set_text("");
        return;
    }
    // Each change starts a fresh search for the whole text.
    webkit_find_controller_search(finder_, text.c_str(), kFindOptions, kMaxMatches);
}

bool FindBar::on_key(GdkEventKey* event) {
    if (event->keyval == GDK_KEY_Escape) {
        close();
        return true;
    }
    if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
        if ((event->state & GDK_SHIFT_MASK) != 0)
            webkit_find_controller_search_previous(finder_);
        else
            webkit_find_controller_search_next(finder_);
        return true;
    }
    // Other keys reach the entry as usual.
    return false;
}

void FindBar::on_found(WebKitFindController*, guint count, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    bar->matches_ = count;
    // For example, 3 matches show as "3" followed by the count suffix.
    bar->result_.set_text(std::to_string(count) + " 件");
}

void FindBar::on_failed(WebKitFindController*, gpointer self) {
    auto* bar = static_cast<FindBar*>(self);
    bar->matches_ = 0;
    bar->result_.set_text("見つかりません");
}

}  // namespace pelko
