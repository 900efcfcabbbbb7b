#pragma once

#include <gtkmm.h>

#include <functional>

namespace pelko {

// A still picture of what a web view showed, laid over it while the page is scrolled
// underneath (saving the page as a picture), so the user sees nothing move. It shows the
// picture at its top left corner (input is kept away by the work's modal window). `ready`
// runs once from the main loop when the picture has been drawn (at once when the cover
// cannot be drawn). UI thread only.
class CaptureCover : public Gtk::DrawingArea {
public:
    // `shown` is referenced, not copied.
    CaptureCover(cairo_surface_t* shown, std::function<void()> ready);
    ~CaptureCover() override;
    CaptureCover(const CaptureCover&) = delete;
    CaptureCover& operator=(const CaptureCover&) = delete;

    // Lays the cover over `overlay`'s main child and shows it.
    void lay_over(Gtk::Overlay& overlay);
    // Takes it away again (nothing when its overlay has gone).
    void take_away();

private:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& context) override;
    void call_ready();

    Cairo::RefPtr<Cairo::Surface> shown_;
    std::function<void()> ready_;
    sigc::connection ready_call_;
};

}  // namespace pelko
