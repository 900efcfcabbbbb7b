#pragma once

#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "browser/app/TabStripInput.h"
#include "browser/app/TabStripLayout.h"

namespace pelko {

// The tab strip: our own painted widget over TabStripLayout and TabStripInput. Each cell shows
// the lock image (a locked tab), else the page's icon, else the default page icon; the title,
// ended with an ellipsis when too long; and the close box. The selected tab is drawn last, a
// little larger. The strip asks for the height its rows need at its width. It reports what
// the user does and changes nothing itself. User-interface thread only.
class TabStripWidget : public Gtk::DrawingArea, private TabStripInput::Geometry {
public:
    struct Entry {
        std::string title;  // UTF-8, shown whole
        Cairo::RefPtr<Cairo::Surface> icon;  // null: the default page icon
        bool locked = false;
    };

    TabStripWidget();

    void set_tabs(std::vector<Entry> entries, int selected);
    int selected() const { return selected_; }
    const std::vector<Entry>& entries() const { return entries_; }
    TabStripLayout layout() const;

    // A tab was pressed (select it), its close box clicked (close it), the wheel turned to
    // it (select it), or the right button pressed on it (select it, then show its menu).
    sigc::signal<void(int)>& signal_select() { return select_; }
    sigc::signal<void(int)>& signal_close() { return close_; }
    sigc::signal<void(int, GdkEventButton*)>& signal_menu() { return menu_; }
    // The selected tab is dragged out: the answer is the file to offer (an Internet
    // shortcut written for the tab), or empty to offer nothing.
    void set_drag_file_maker(std::function<std::string(int)> maker) { drag_file_maker_ = std::move(maker); }
    // When the last drag of a tab ended (monotonic microseconds), so drops of it on the
    // window itself can be ignored.
    gint64 last_drag_end_us() const { return last_drag_end_; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_button_press_event(GdkEventButton* event) override;
    bool on_button_release_event(GdkEventButton* event) override;
    bool on_motion_notify_event(GdkEventMotion* event) override;
    bool on_scroll_event(GdkEventScroll* event) override;
    void on_size_allocate(Gtk::Allocation& allocation) override;
    void get_preferred_height_vfunc(int& minimum, int& natural) const override;
    void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
    void get_preferred_width_vfunc(int& minimum, int& natural) const override;
    void on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>& context, Gtk::SelectionData& data, guint info,
                          guint time) override;
    void on_drag_end(const Glib::RefPtr<Gdk::DragContext>& context) override;

private:
    // TabStripInput::Geometry
    int tab_at(int x, int y) const override;
    bool in_close_box(int index, int x, int y) const override;

    void draw_cell(const Cairo::RefPtr<Cairo::Context>& cr, const TabStripLayout& layout, int index, bool selected);
    void update_height();

    std::vector<Entry> entries_;
    int selected_ = -1;
    TabStripInput input_;
    int requested_height_ = 0;
    Glib::RefPtr<Gdk::Pixbuf> close_image_;
    Glib::RefPtr<Gdk::Pixbuf> lock_image_;
    Glib::RefPtr<Gdk::Pixbuf> page_image_;
    std::function<std::string(int)> drag_file_maker_;
    gint64 last_drag_end_ = 0;
    sigc::signal<void(int)> select_;
    sigc::signal<void(int)> close_;
    sigc::signal<void(int, GdkEventButton*)> menu_;
};

}  // namespace pelko
