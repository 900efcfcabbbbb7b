#pragma once

#include <optional>
#include <string>

#include "layer/edit/ToolBase.h"

namespace layer {

// Select mode: a press on an object selects it and a drag moves it (a press within 3
// pixels of a resizable selected object's bottom-right corner resizes it instead); a drag
// elsewhere selects an area of the page. Objects their author locked are selected but
// neither moved nor resized. A click (the second of a double click) on the selected object
// opens its text editor; a right click selects and offers the object's menu. Delete removes
// the selected object, or the editable objects touching the selected area.
// UI thread only.
class SelectTool : public ToolBase {
public:
    SelectTool(ToolServices& services, ObjectPainter& painter) : ToolBase(services, painter) {}

    void DrawFeedback(cairo_t*, const FrameDocument&, const memo::Rect&) override {}
    void Activate() override;
    void Deactivate() override;
    void Delete() override;

    bool OnMouseMove(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonDblClk(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnRButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;

    // The selected area, once released: normalised, collapsed to empty at its top-left when
    // narrower or lower than 3 pixels, its left and top not below 0.
    static memo::Rect released_area(const memo::Rect& area);

private:
    void end_drag();

    bool dragging_ = false;
    bool moving_ = false;
    bool resizing_ = false;
    bool noted_ = false;  // the change of this drag is recorded
    memo::Point press_;   // client point of the press
    memo::Point last_;    // page point of the last event of the drag
    memo::Point origin_;  // client point of page (0, 0) of the press document, at the last event
    std::string address_;  // the press document's store address
    std::string area_url_;
};

}  // namespace layer
