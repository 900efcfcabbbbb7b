#pragma once

#include <string>

#include "layer/edit/ToolBase.h"
#include "memo/BoxObject.h"

namespace layer {

// The tools that drag out a rectangle on a document's content: shapes, area effects and
// text boxes. The press starts the rectangle at its page point; while dragging it follows
// the pointer, held at a minimum size and, for shapes, square while Shift is held; the
// release takes the true rectangle (normalised) and, when it is larger than 2 x 2, makes
// the object (`finish`). A release left of the page's origin makes nothing. UI thread only.
class BoxTool : public ToolBase {
public:
    void DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) override;
    void Activate() override;
    void Deactivate() override;

    bool OnMouseMove(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;

protected:
    struct Behaviour {
        std::int32_t min_size = 0;  // held while dragging; 0: none
        bool squares = false;       // Shift makes it square
        bool clears_selection = true;
        ToolCursor cursor = ToolCursor::Select;
    };

    BoxTool(ToolServices& services, ObjectPainter& painter, Behaviour behaviour)
        : ToolBase(services, painter), behaviour_(behaviour) {}

    // The object being dragged out, and the option values it takes at each press.
    virtual memo::BoxObject& shape() = 0;
    virtual void apply_options() = 0;
    // The release gave `rect` (page coordinates of the package at `address`), larger than
    // 2 x 2. Adds a copy of the template there and switches to select mode.
    virtual void finish(const std::string& address);
    // A release while no drag was going on (the press was part of a double click).
    virtual void release_without_drag(std::int32_t, std::int32_t) {}

    bool active() const { return active_; }
    // Client rectangle of the template's painted area at `origin_`.
    memo::Rect template_client_area();

    Behaviour behaviour_;
    bool dragging_ = false;
    bool active_ = false;
    std::string address_;  // the press document's package
    memo::Point origin_;   // its PageOrigin at the last event of the drag
    memo::Point press_;    // client point of the last press
};

}  // namespace layer
