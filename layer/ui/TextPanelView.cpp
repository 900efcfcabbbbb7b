/*
 * Builds the text panel from the panel's current values and turns each widget change into an
 * update of those values, followed by the panel's Changed call. Face and size are combo lists
 * filled from the installed faces and the fixed size list; colours, transparency and shape use the
 * swatch, transparency and cell-grid widgets. Values are shown while `loading_` is true, so the
 * combo signals GTK raises for those selections are ignored, and all handlers are connected only
 * after the values are set.
 */
#include "layer/ui/TextPanelView.h"

#include "foundation/util/ShiftJis.h"
#include "layer/edit/PanelValues.h"
#include "layer/ui/FontFaces.h"
#include "layer/ui/PanelPainting.h"

namespace layer {

TextPanelView::TextPanelView(TextPropertyPanel& panel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      panel_(panel),
      text_colour_(panel.values.text_color),
      background_(panel.values.background_color),
      transparency_(panel.values.opacity, [this] { return panel_.values.background_color; }),
      shape_(2, 1, 32, 28) {
    set_border_width(4);
    // Long face names are cut: the panel keeps its width, and so does the page beside it.
    fit_to_panel(face_);
    fit_to_panel(size_);
    // The stored face goes through to_utf8 so that it can match the names in the list.
    const std::string current = tarn::to_utf8(panel.values.font.face());
    for (const std::string& face : font_faces()) face_.append(face);
    // A face that is not installed leaves the selection as it is.
    face_.set_active_text(current);
    for (int size : kFontSizes) size_.append(std::to_string(size));
    // When the panel gives no size, the size list is left with no selection.
    if (const std::optional<int> points = panel.size()) size_.set_active_text(std::to_string(*points));

    pack_start(*panel_label("フォント"), Gtk::PACK_SHRINK);
    pack_start(face_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("サイズ"), Gtk::PACK_SHRINK);
    pack_start(size_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("文字色"), Gtk::PACK_SHRINK);
    pack_start(text_colour_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("背景色"), Gtk::PACK_SHRINK);
    pack_start(background_, Gtk::PACK_SHRINK);
    pack_start(*panel_label("透明度"), Gtk::PACK_SHRINK);
    pack_start(transparency_, Gtk::PACK_SHRINK);
    pack_start(shape_, Gtk::PACK_SHRINK);

    shape_.set_painter([this](const Cairo::RefPtr<Cairo::Context>& cr, int column, int, double x, double y, double w,
                              double h) {
        // Column 0 draws the rounded box and column 1 the balloon, each filled with the background
        // colour read at paint time, so a redraw shows a new colour.
        paint_shape_icon(cr, column == 0 ? ShapeIcon::RoundedBox : ShapeIcon::Balloon, x, y, w, h, 0x000000,
                         &panel_.values.background_color);
    });
    // Any shape other than kBalloon shows as the rounded box.
    shape_.set_current(panel.values.shape == memo::TextBoxObject::kBalloon ? 1 : 0, 0);

    face_.signal_changed().connect([this] {
        // A row number below 0 means no listed face is active, and nothing changes.
        if (loading_ || face_.get_active_row_number() < 0) return;
        panel_.values.font.set_face(tarn::to_sjis(face_.get_active_text().raw()));
        changed();
    });
    size_.signal_changed().connect([this] {
        const int row = size_.get_active_row_number();
        // The row indexes kFontSizes directly because the list was filled in that order; rows
        // outside it are ignored.
        if (loading_ || row < 0 || row >= static_cast<int>(kFontSizes.size())) return;
        panel_.set_size(kFontSizes[static_cast<std::size_t>(row)]);
        changed();
    });
    text_colour_.signal_chosen().connect([this](memo::Color colour) {
        panel_.values.text_color = colour;
        changed();
    });
    background_.signal_chosen().connect([this](memo::Color colour) {
        panel_.values.background_color = colour;
        // The transparency and shape previews paint with the background colour, so both are
        // redrawn.
        transparency_.queue_draw();
        shape_.queue_draw();
        changed();
    });
    transparency_.signal_chosen().connect([this](std::uint8_t opacity) {
        panel_.values.opacity = opacity;
        changed();
    });
    shape_.signal_picked().connect([this](int column, int) {
        panel_.values.shape = column == 0 ? memo::TextBoxObject::kRoundedBox : memo::TextBoxObject::kBalloon;
        // The grid's highlight follows the pick.
        shape_.set_current(column, 0);
        changed();
    });
    show_all_children();
    loading_ = false;
}

void TextPanelView::changed() {
    // Changes made while the values are being shown are not reported to the panel.
    if (!loading_) panel_.Changed();
}

}  // namespace layer
