#pragma once

#include <string>

#include "layer/edit/ToolBase.h"
#include "layer/render/StampLibrary.h"
#include "memo/StampObject.h"

namespace layer {

// The settings of the next stamp (the stamp option panel edits them).
struct StampOptions {
    enum Size : std::int32_t { kDouble = 0, kNatural = 1, kHalf = 2 };
    std::string name;  // Shift_JIS; "" places nothing
    std::int32_t size = kNatural;
};

// Stamp mode: every left click places the chosen stamp centred on the point, at twice,
// once or half its picture's size; the mode stays. A right drag erases the stamps it
// passes that the user may edit. `stamps` (may be null: no stamps) must outlive the tool.
// UI thread only.
class StampTool : public ToolBase {
public:
    StampTool(ToolServices& services, ObjectPainter& painter, const StampLibrary* stamps)
        : ToolBase(services, painter), stamps_(stamps) {}

    StampOptions options;

    // The rectangle of a stamp of a w x h picture centred on `point` (page coordinates).
    static memo::Rect stamp_rect(memo::Point point, std::int32_t width, std::int32_t height, std::int32_t size);

    void DrawFeedback(cairo_t* cr, const FrameDocument& document, const memo::Rect& clip) override;
    void Activate() override;
    void Deactivate() override { end_erasing(ToolCursor::Stamp); }

    bool OnMouseMove(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnLButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnRButtonDown(std::uint32_t flags, std::int32_t x, std::int32_t y) override;
    bool OnRButtonUp(std::uint32_t flags, std::int32_t x, std::int32_t y) override;

private:
    const StampLibrary* stamps_;
};

}  // namespace layer
