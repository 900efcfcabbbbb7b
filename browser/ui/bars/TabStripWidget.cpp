/*
 * Paints the browser's tab strip as one custom widget and turns pointer input into select, close,
 * menu and drag requests. The tab list and selection arrive through set_tabs; drawing and
 * hit-testing both ask TabStripLayout for the cell rectangles, from the current width and tab
 * count. Press, release and motion go through TabStripInput, which calls back into tab_at and
 * in_close_box through the Geometry base. The widget keeps its requested height in step with the
 * rows the layout needs. It changes no tab itself and only emits signals.
 */
#include "browser/ui/bars/TabStripWidget.h"

#include <glibmm/convert.h>

namespace pelko {

namespace {

// Tries the named icon, then the fallback, each forced to 16 pixels; a theme error on one name
// moves on to the next. If neither loads, the result is an empty pointer, which the drawing code
// checks before use.
Glib::RefPtr<Gdk::Pixbuf> theme_icon(const char* name, const char* fallback) {
    auto theme = Gtk::IconTheme::get_default();
    for (const char* candidate : {name, fallback}) {
        try {
            if (theme->has_icon(candidate)) return theme->load_icon(candidate, 16, Gtk::ICON_LOOKUP_FORCE_SIZE);
        } catch (const Glib::Error&) {
        }
    }
    return {};
}

void set_rgb(const Cairo::RefPtr<Cairo::Context>& cr, const Gdk::RGBA& colour) {
    // The alpha is passed on too, so a translucent theme colour stays translucent.
    cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
}

}  // namespace

// The Geometry base is built before input_, so the reference handed to input_ already points at a
// live object. input_ later asks this widget where tabs and close boxes are.
TabStripWidget::TabStripWidget() : input_(static_cast<const TabStripInput::Geometry&>(*this)) {
    // A drawing area gets none of these events unless it asks for them; without the smooth-scroll
    // mask, touchpad scrolling would not reach on_scroll_event.
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK |
               Gdk::SMOOTH_SCROLL_MASK);
    close_image_ = theme_icon("window-close-symbolic", "window-close");
    lock_image_ = theme_icon("changes-prevent-symbolic", "system-lock-screen");
    page_image_ = theme_icon("text-html", "text-x-generic");
}

TabStripLayout TabStripWidget::layout() const {
    // A fresh layout is built on each call from the allocated width and the tab count, so it
    // always matches the latest allocation.
    return TabStripLayout(get_allocated_width(), static_cast<int>(entries_.size()));
}

void TabStripWidget::set_tabs(std::vector<Entry> entries, int selected) {
    entries_ = std::move(entries);
    // An index outside the list becomes -1 (no selection); for example, selected 5 with 3 entries
    // gives -1.
    selected_ = selected >= 0 && selected < static_cast<int>(entries_.size()) ? selected : -1;
    update_height();
    queue_draw();
}

void TabStripWidget::update_height() {
    const int height = layout().height();
    // Only a change in height queues a resize, so repeated set_tabs calls with the same row count
    // cause no new size negotiation.
    if (height != requested_height_) {
        requested_height_ = height;
        queue_resize();
    }
}

void TabStripWidget::on_size_allocate(Gtk::Allocation& allocation) {
    Gtk::DrawingArea::on_size_allocate(allocation);
    // A new width may need another number of rows; ask again from the main loop, not from
    // inside the allocation.
    const int height = TabStripLayout(allocation.get_width(), static_cast<int>(entries_.size())).height();
    // When the height is unchanged, no idle call is queued. Otherwise update_height runs later and
    // reads the width that has by then been allocated.
    if (height != requested_height_)
        Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TabStripWidget::update_height));
}

void TabStripWidget::get_preferred_width_vfunc(int& minimum, int& natural) const {
    // A minimum of 1 lets the strip shrink to any width; the layout then packs the cells into more
    // rows.
    minimum = 1;
    natural = TabStripLayout::kCellWidth;
}

void TabStripWidget::get_preferred_height_vfunc(int& minimum, int& natural) const {
    // Without a width, the height last computed by update_height is reported.
    minimum = natural = requested_height_;
}

void TabStripWidget::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
    minimum = natural = TabStripLayout(width, static_cast<int>(entries_.size())).height();
}

int TabStripWidget::tab_at(int x, int y) const { return layout().TabAt(x, y); }

bool TabStripWidget::in_close_box(int index, int x, int y) const { return layout().close_box(index).contains(x, y); }

// The ground colour takes one part selection colour to three parts window colour. With the
// fallback reds 0.21 and 0.96, that gives (0.21 + 2.88) / 4 ≈ 0.77. The selected tab is painted
// after all the others, so its enlarged cell covers the edges of its neighbours.
bool TabStripWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
    auto style = get_style_context();
    const TabStripLayout strip = layout();
    // The strip's ground: the selection colour mixed half and half with the window's.
    Gdk::RGBA selected_bg = style->get_background_color(Gtk::STATE_FLAG_SELECTED);
    Gdk::RGBA window_bg = style->get_background_color(Gtk::STATE_FLAG_NORMAL);
    // A fully transparent theme colour counts as missing and is replaced by a fixed colour.
    if (selected_bg.get_alpha() == 0) selected_bg.set_rgba(0.21, 0.52, 0.89);
    if (window_bg.get_alpha() == 0) window_bg.set_rgba(0.96, 0.96, 0.95);
    cr->set_source_rgb((selected_bg.get_red() + window_bg.get_red() * 3) / 4,
                       (selected_bg.get_green() + window_bg.get_green() * 3) / 4,
                       (selected_bg.get_blue() + window_bg.get_blue() * 3) / 4);
    cr->paint();
    for (int index = 0; index < static_cast<int>(entries_.size()); ++index)
        if (index != selected_) draw_cell(cr, strip, index, false);
    if (selected_ >= 0) draw_cell(cr, strip, selected_, true);
    return true;
}

void TabStripWidget::draw_cell(const Cairo::RefPtr<Cairo::Context>& cr, const TabStripLayout& strip, int index,
                               bool selected) {
    const Entry& entry = entries_[static_cast<std::size_t>(index)];
    StripRect cell = strip.TabRect(index);
    // The selected tab stands out: 2 pixels further left, 1 further right and up; the others
    // are inset by a pixel at the left and top.
    if (selected)
        cell = {cell.x - 2, cell.y - 1, cell.width + 3, cell.height + 1};
    else
        cell = {cell.x + 1, cell.y + 1, cell.width - 1, cell.height - 1};
    cr->save();
    // The half-pixel offset puts the 1-pixel border on pixel centres so it is drawn sharp. The
    // width and height shrink by one so the stroke stays inside the cell.
    cr->rectangle(cell.x + 0.5, cell.y + 0.5, cell.width - 1, cell.height - 1);
    if (selected)
        cr->set_source_rgb(1, 1, 1);
    else
        cr->set_source_rgb(0.90, 0.90, 0.89);
    cr->fill_preserve();
    cr->set_source_rgb(selected ? 0.45 : 0.65, selected ? 0.45 : 0.65, selected ? 0.45 : 0.65);
    cr->set_line_width(1);
    cr->stroke();

    const StripRect icon = strip.icon_rect(index);
    // A locked tab shows the lock even when it has a page icon. If the lock image could not be
    // loaded, the page icon or the default page image is shown instead.
    if (entry.locked && lock_image_) {
        Gdk::Cairo::set_source_pixbuf(cr, lock_image_, icon.x, icon.y);
        cr->paint();
    } else if (entry.icon) {
        cairo_surface_t* raw = entry.icon->cobj();
        const bool image = cairo_surface_get_type(raw) == CAIRO_SURFACE_TYPE_IMAGE;
        // Only image surfaces report a size. Any other kind is taken as 16×16, so it is drawn
        // unscaled.
        const double width = image ? cairo_image_surface_get_width(raw) : 16.0;
        const double height = image ? cairo_image_surface_get_height(raw) : 16.0;
        cr->save();
        cr->translate(icon.x, icon.y);
        // Scales any icon to 16×16; a 32×24 image gets factors 0.5 and about 0.67.
        if (width > 0 && height > 0) cr->scale(16.0 / width, 16.0 / height);
        cr->set_source(entry.icon, 0, 0);
        cr->paint();
        cr->restore();
    } else if (page_image_) {
        Gdk::Cairo::set_source_pixbuf(cr, page_image_, icon.x, icon.y);
        cr->paint();
    }

    const StripRect title = strip.title_rect(index);
    auto text = create_pango_layout(entry.title);
    // Pango measures in its own units. The width is kept at least one pixel, so a degenerate title
    // rectangle still gives a valid layout width.
    text->set_width(std::max(title.width, 1) * Pango::SCALE);
    text->set_ellipsize(Pango::ELLIPSIZE_END);
    text->set_single_paragraph_mode(true);
    int text_width = 0, text_height = 0;
    text->get_pixel_size(text_width, text_height);
    Gdk::RGBA fg = get_style_context()->get_color(Gtk::STATE_FLAG_NORMAL);
    set_rgb(cr, fg);
    // Centres the text vertically; a 20-pixel title rectangle with 14-pixel text starts 3 pixels
    // down.
    cr->move_to(title.x, title.y + (title.height - text_height) / 2);
    text->show_in_cairo_context(cr);

    if (close_image_) {
        const StripRect box = strip.close_box(index);
        Gdk::Cairo::set_source_pixbuf(cr, close_image_, box.x, box.y);
        // Close boxes on unselected tabs are drawn at 55% opacity.
        cr->paint_with_alpha(selected ? 1.0 : 0.55);
    }
    cr->restore();
}

bool TabStripWidget::on_button_press_event(GdkEventButton* event) {
    // Double and triple presses are swallowed here, so they neither select twice nor reach other
    // handlers.
    if (event->type != GDK_BUTTON_PRESS) return true;
    const int x = static_cast<int>(event->x), y = static_cast<int>(event->y);
    if (event->button == 1) {
        // input_ decides whether the press lands on a tab; a press on a close box or on empty
        // space gives a negative index and selects nothing.
        const int index = input_.press(x, y);
        if (index >= 0) select_.emit(index);
        return true;
    }
    // A right press selects the tab before asking for its menu, so the menu acts on the tab that
    // is now selected.
    if (event->button == 3) {
        const int index = tab_at(x, y);
        if (index >= 0) {
            select_.emit(index);
            menu_.emit(index, event);
        }
        return true;
    }
    return false;
}

bool TabStripWidget::on_button_release_event(GdkEventButton* event) {
    if (event->button != 1) return false;
    // input_ matches the release against the earlier press and returns the index of a tab whose
    // close box was clicked, else a negative value.
    const int closed = input_.release(static_cast<int>(event->x), static_cast<int>(event->y), selected_);
    if (closed >= 0) close_.emit(closed);
    return true;
}

bool TabStripWidget::on_motion_notify_event(GdkEventMotion* event) {
    // A false result lets the motion event pass on; true means input_ wants a drag to start.
    if (!input_.motion(static_cast<int>(event->x), static_cast<int>(event->y))) return false;
    // Only the selected tab can be dragged out, and only once a file maker has been set.
    if (selected_ < 0 || !drag_file_maker_) return true;
    auto targets = Gtk::TargetList::create({Gtk::TargetEntry("text/uri-list")});
    drag_begin(targets, Gdk::ACTION_COPY | Gdk::ACTION_MOVE, 1, reinterpret_cast<GdkEvent*>(event));
    return true;
}

void TabStripWidget::on_drag_data_get(const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint,
                                      guint) {
    // Nothing is offered unless a tab is selected and a file maker exists.
    if (selected_ < 0 || !drag_file_maker_) return;
    const std::string path = drag_file_maker_(selected_);
    if (path.empty()) return;
    try {
        // If the path cannot be turned into a file URI, the error is swallowed and no data is
        // offered.
        data.set_uris({Glib::filename_to_uri(path)});
    } catch (const Glib::Error&) {
    }
}

void TabStripWidget::on_drag_end(const Glib::RefPtr<Gdk::DragContext>&) { last_drag_end_ = g_get_monotonic_time(); }

bool TabStripWidget::on_scroll_event(GdkEventScroll* event) {
    int delta = 0;
    if (event->direction == GDK_SCROLL_DOWN) delta = -1;
    if (event->direction == GDK_SCROLL_UP) delta = 1;
    // A smooth scroll counts only the sign of its vertical delta; a purely horizontal scroll gives
    // 0.
    if (event->direction == GDK_SCROLL_SMOOTH) delta = event->delta_y > 0 ? -1 : event->delta_y < 0 ? 1 : 0;
    const int next = TabStripInput::wheel(delta, selected_, static_cast<int>(entries_.size()));
    // Nothing is emitted when the wheel would leave the selection unchanged or gives no tab.
    if (next != selected_ && next >= 0) select_.emit(next);
    return true;
}

}  // namespace pelko
