/*
 * Builds the stamp panel: a scrolled icon grid with a small opaque thumbnail and name for each
 * stamp in the folder, and three size radio buttons. Each row keeps the name in two forms:
 * converted with to_utf8 for display, and as given by the folder in the `sjis` column, which is
 * the form written into the options. The constructor selects the current name and size while
 * `loading_` is true, so the handlers connected after that ignore these programmatic changes until
 * the flag drops at the end.
 */
#include "layer/ui/StampPanelView.h"

#include "foundation/image/CairoInterop.h"
#include "foundation/util/ShiftJis.h"

namespace layer {

namespace {

// Side of the square thumbnail in pixels; every stamp is scaled to fill it, whatever its aspect
// ratio.
constexpr int kPicture = 24;

// The stamp stretched into a white square, alpha ignored.
Glib::RefPtr<Gdk::Pixbuf> picture_of(const tarn::RasterImage* stamp) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_RGB24, kPicture, kPicture);
    auto cr = Cairo::Context::create(surface);
    cr->set_source_rgb(1, 1, 1);
    cr->paint();
    // A null or empty stamp leaves a plain white square and never reaches the division in the
    // scale below.
    if (stamp != nullptr && stamp->width() > 0 && stamp->height() > 0) {
        // The copy has every alpha byte set to 255, so transparent pixels show their stored colour
        // instead of blending into the white.
        tarn::RasterImage opaque = *stamp;
        for (std::int32_t y = 0; y < opaque.height(); ++y)
            for (std::int32_t x = 0; x < opaque.width(); ++x) opaque.pixel(x, y)[3] = 255;
        if (tarn::CairoSurfacePtr source = tarn::to_cairo_surface(opaque)) {
            // The scale maps the stamp onto the square; for example, a 48 × 12 stamp is scaled by
            // 0.5 across and by 2 down.
            cr->scale(static_cast<double>(kPicture) / opaque.width(), static_cast<double>(kPicture) / opaque.height());
            cairo_set_source_surface(cr->cobj(), source.get(), 0, 0);
            cr->paint();
        }
    }
    // Flushed so that all cairo drawing is in the surface's pixels before the pixbuf is made from
    // them.
    surface->flush();
    return Gdk::Pixbuf::create(surface, 0, 0, kPicture, kPicture);
}

}  // namespace

StampPanelView::StampPanelView(StampOptions& options, const StampFolder* stamps)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4),
      options_(options),
      store_(Gtk::ListStore::create(columns_)),
      double_("2X"),
      natural_("1X"),
      half_("1/2") {
    set_border_width(4);
    auto* title = Gtk::make_managed<Gtk::Label>("スタンプ");
    title->set_xalign(0.0f);
    pack_start(*title, Gtk::PACK_SHRINK);
    if (stamps != nullptr)
        for (const std::string& name : stamps->names()) {
            Gtk::TreeRow row = *store_->append();
            row[columns_.picture] = picture_of(stamps->find(name));
            row[columns_.name] = tarn::to_utf8(name);
            row[columns_.sjis] = name;
        }
    list_.set_model(store_);
    list_.set_pixbuf_column(columns_.picture);
    list_.set_text_column(columns_.name);
    list_.set_item_width(48);
    list_.set_columns(2);
    list_.set_selection_mode(Gtk::SELECTION_SINGLE);
    for (const Gtk::TreeRow& row : store_->children())
        if (std::string(row[columns_.sjis]) == options.name) list_.select_path(store_->get_path(row));
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_size_request(-1, 200);
    scroller_.add(list_);
    pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

    auto* sizes = Gtk::make_managed<Gtk::Frame>("サイズ");
    auto* size_box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
    // The two later buttons join the first one's group, which makes the three mutually exclusive.
    natural_.join_group(double_);
    half_.join_group(double_);
    // The buttons are packed, then the one matching options.size is turned on; any value other
    // than kDouble or kHalf shows as 1X.
    for (Gtk::RadioButton* button : {&double_, &natural_, &half_}) size_box->pack_start(*button, Gtk::PACK_SHRINK);
    (options.size == StampOptions::kDouble ? double_ : options.size == StampOptions::kHalf ? half_ : natural_)
        .set_active(true);
    sizes->add(*size_box);
    pack_start(*sizes, Gtk::PACK_SHRINK);

    list_.signal_selection_changed().connect([this] {
        if (loading_) return;
        const std::vector<Gtk::TreeModel::Path> selected = list_.get_selected_items();
        // An emptied selection writes an empty name; otherwise the raw name of the first selected
        // path is stored.
        options_.name = selected.empty() ? std::string() : std::string((*store_->get_iter(selected.front()))[columns_.sjis]);
    });
    const std::pair<Gtk::RadioButton*, std::int32_t> size_buttons[] = {
        {&double_, StampOptions::kDouble}, {&natural_, StampOptions::kNatural}, {&half_, StampOptions::kHalf}};
    for (const auto& [button, size] : size_buttons)
        button->signal_toggled().connect([this, button = button, size = size] {
            if (!loading_ && button->get_active()) options_.size = size;
        });
    show_all_children();
    // Cleared last so that the selections made above reach none of the handlers.
    loading_ = false;
}

}  // namespace layer
