#pragma once

#include <gtkmm.h>

#include <cstdint>
#include <functional>

#include "memo/Geometry.h"

namespace layer {

// The transparency value of a panel: the checkerboard with the panel's background colour at
// the current transparency. A click opens the strip of eight transparencies left of the
// pointer; one picked there becomes the value (`signal_chosen`). UI thread only.
class TransparencyBox : public Gtk::DrawingArea {
public:
    // `background` answers the panel's background colour whenever the box paints.
    TransparencyBox(std::uint8_t opacity, std::function<memo::Color()> background);

    std::uint8_t opacity() const { return opacity_; }
    void set_opacity(std::uint8_t opacity);
    sigc::signal<void(std::uint8_t)>& signal_chosen() { return chosen_; }

protected:
    bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
    bool on_button_release_event(GdkEventButton* event) override;

private:
    std::uint8_t opacity_;
    std::function<memo::Color()> background_;
    sigc::signal<void(std::uint8_t)> chosen_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace layer
