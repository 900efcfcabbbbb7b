#pragma once

#include <gtkmm.h>
#include <webkit2/webkit2.h>

namespace pelko {

// The find bar at the foot of a tab: a text box, next and previous, and a close button, over
// the view's WebKitFindController. Typing searches as the user types (case-insensitive,
// wrapping); Enter finds the next match, Shift+Enter the previous, Esc closes the bar.
// `view` must outlive the bar. User-interface thread only.
class FindBar : public Gtk::Box {
public:
    explicit FindBar(WebKitWebView* view);
    ~FindBar() override;

    // Shows the bar with the keyboard in its text box.
    void open();
    void close();
    // The number of matches of the last search (0 when none or not searched yet).
    unsigned match_count() const { return matches_; }

private:
    void search();
    bool on_key(GdkEventKey* event);
    static void on_found(WebKitFindController*, guint count, gpointer self);
    static void on_failed(WebKitFindController*, gpointer self);

    WebKitFindController* finder_;
    Gtk::Entry entry_;
    Gtk::Button previous_;
    Gtk::Button next_;
    Gtk::Label result_;
    Gtk::Button close_;
    unsigned matches_ = 0;
};

}  // namespace pelko
