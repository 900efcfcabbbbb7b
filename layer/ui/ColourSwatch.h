#pragma once

#include <gtkmm.h>

#include "memo/Geometry.h"

namespace layer {

// A colour value of a panel: filled with the colour; a click opens the palette just left
// of the pointer, and a colour picked there becomes the value (`signal_chosen`). A cancelled
// palette changes nothing. UI thread only.
class ColourSwatch : public Gtk::DrawingArea {
public:
    explicit ColourSwatch(memo::Color colour);

    memo::Color colour() const { return colour_; }
    // Shows a value the panel loaded (no signal).
    void set_colour(memo::Color colour);
    sigc::signal<void(memo::Color)>& signal_chosen() { return chosen_; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_button_release_event(GdkEventButton* event) override;

private:
    memo::Color colour_;
    sigc::signal<void(memo::Color)> chosen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
