#include "browser/ui/engine/CaptureCover.h"

namespace pelko {

CaptureCover::CaptureCover(cairo_surface_t* shown, std::function<void()> ready)
    : shown_(new Cairo::Surface(shown, false)), ready_(std::move(ready)) {
    set_halign(Gtk::ALIGN_FILL);
    set_valign(Gtk::ALIGN_FILL);
}

CaptureCover::~CaptureCover() { ready_call_.disconnect(); }

void CaptureCover::lay_over(Gtk::Overlay& overlay) {
    overlay.add_overlay(*this);
    show();
    // Unmapped (a hidden tab), it is never drawn: nothing on the screen can move either.
    if (!get_mapped()) call_ready();
}

void CaptureCover::take_away() {
    if (Gtk::Container* parent = get_parent()) parent->remove(*this);
}

bool CaptureCover::on_draw(const Cairo::RefPtr<Cairo::Context>& context) {
    context->set_source(shown_, 0, 0);
    context->paint();
    // The frame with the picture reaches the screen before the page underneath moves.
    if (ready_ && !ready_call_.connected())
        ready_call_ = Glib::signal_idle().connect([this] {
            call_ready();
            return false;
        });
    return true;
}

void CaptureCover::call_ready() {
    if (auto ready = std::move(ready_)) {
        ready_ = nullptr;
        ready();
    }
}

}  // namespace pelko
